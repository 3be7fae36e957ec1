#pragma once
// An asset bundle: a zip archive whose entries are named exactly as the game asks for its assets
// ("Vocals.ogg", "events", "skyline-hard"), with an entry "manifest.json" that gives each asset's
// kind: {"assets": {"Vocals.ogg": "audio", "skyline-hard": "text", "stage": "spritesheet", ...}}.
// Kinds: "text", "audio" (OGG), "sprite" (one PNG), "spritesheet" (the entries NAME.png and
// NAME.json, as sheets lie on disk), "controller" (animation controller JSON), "prefab" (JSON),
// "video". Entry names are data: they are looked up in the archive and never become file paths.
//
// Bundles come from servers: an entry is read only within the settings zip_entry_max_bytes and
// zip_entry_max_ratio, checked on the size it declares before anything is inflated.
//
// Bundles are loaded from files and kept in a registry until unloaded; a file already loaded is
// refused. Assets made from a bundle (clips, textures, sheets, prefabs) are shared: each lives as
// long as someone holds it. Main thread only.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

struct zip;

namespace engine {

class AnimatorController;
class AudioClip;
class Prefab;
class SpriteSheet;
class Texture;
class VideoClip;
struct Sprite;

enum class AssetKind { Text, Audio, Sprite, SpriteSheet, Controller, Prefab, Video };

/// The manifest word of a kind ("spritesheet"), and back (nothing for an unknown word).
std::string_view AssetKindName(AssetKind kind);
std::optional<AssetKind> AssetKindFromName(std::string_view name);

/// True for a name that is a plain relative path inside an archive: not empty, no leading '/',
/// no '\', no NUL, and no "." or ".." part.
bool IsSafeEntryName(std::string_view name);

/// One asset for PackAssetBundle. A sprite sheet carries its PNG in `data` and its atlas in `atlas`.
struct BundleAsset {
  std::string name;
  AssetKind kind = AssetKind::Text;
  std::vector<std::uint8_t> data;
  std::string atlas;
};

/// Writes a bundle file with these assets and their manifest (replacing the file). False, with the
/// reason in `error`, for an unsafe or repeated name, for content a loader would refuse (an entry
/// past zip_entry_max_bytes or zip_entry_max_ratio, a picture past image_max_pixels; no bundle
/// is left at `file` then), or when the file cannot be written.
bool PackAssetBundle(const std::filesystem::path& file, std::span<const BundleAsset> assets,
                     std::string* error = nullptr);

class AssetBundle : public std::enable_shared_from_this<AssetBundle> {
 public:
  /// Opens a bundle file and registers it. Nothing, with the warning "Failed to load AssetBundle: "
  /// + file name, when the file is missing or not a regular file, not a zip, has no readable manifest, or is loaded already.
  static std::shared_ptr<AssetBundle> LoadFromFile(const std::filesystem::path& file);
  /// The bundles loaded now, in load order.
  static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();
  /// Unloads every loaded bundle (see Unload).
  static void UnloadAllAssetBundles(bool unloadAllLoadedObjects);
  /// Unloads every bundle with its loaded objects (a class-wide reset).
  static void ResetClassState();

  /// The file name it was loaded from ("scene3_hero_music").
  const std::string& name() const { return name_; }
  /// True while loaded (until Unload).
  bool isLoaded() const { return archive_ != nullptr; }

  /// True when the manifest lists an asset of that name.
  bool Contains(std::string_view name) const;
  /// The kind the manifest gives the asset; nothing when it lists none of that name.
  std::optional<AssetKind> KindOf(std::string_view name) const;
  /// Every asset name of the manifest, sorted.
  std::vector<std::string> GetAllAssetNames() const;

  /// The asset's bytes as stored (for a sprite sheet, its PNG). Nothing, with a warning, when the
  /// bundle does not hold it or has been unloaded.
  std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view name) const;
  /// The asset's bytes as text.
  std::optional<std::string> LoadText(std::string_view name) const;

  /// The asset made into an object, loaded once and shared: T is const AudioClip (audio), Texture
  /// or Sprite (sprite; a Sprite may also be "sheet#frame"), SpriteSheet (spritesheet), Prefab
  /// (prefab), const VideoClip (video) or AnimatorController (controller; its frames are looked up in this bundle first,
  /// then in the resources; const AnimatorController gives the same object). Null, with a
  /// warning, when the asset is missing, of another kind, or unreadable.
  template <class T>
  std::shared_ptr<T> LoadAsset(std::string_view name);

  /// Starts decoding the audio asset `name` off the main thread (engine/audio/ClipPrefetch.h), so
  /// that LoadAsset<const AudioClip> later has it without decoding; the decode outlives the bundle
  /// until its key is let go. Returns the key, empty (with a warning) when the asset is missing,
  /// of another kind, or unreadable.
  std::string PrefetchAudio(std::string_view name) const;

  /// Closes the archive and leaves the registry, so the file may be loaded again. With
  /// `unloadAllLoadedObjects` the bundle also lets go of every asset it made (each is freed once
  /// its last user lets go); without, it keeps them and still hands them out (nothing new loads).
  void Unload(bool unloadAllLoadedObjects);

  AssetBundle(const AssetBundle&) = delete;
  AssetBundle& operator=(const AssetBundle&) = delete;
  ~AssetBundle();

 private:
  AssetBundle() = default;
  std::optional<std::vector<std::uint8_t>> ReadEntry(std::string_view entry) const;
  /// Checks that the asset exists with the wanted kind; warns otherwise.
  bool Expect(std::string_view name, AssetKind kind) const;

  std::string name_;
  std::filesystem::path file_;  // canonical, the registry's key
  zip* archive_ = nullptr;
  std::map<std::string, AssetKind, std::less<>> kinds_;
  std::map<std::string, std::int64_t, std::less<>> entries_;  // entry name -> index in the archive
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> loaded_;
};

template <>
std::shared_ptr<const AudioClip> AssetBundle::LoadAsset<const AudioClip>(std::string_view name);
template <>
std::shared_ptr<Texture> AssetBundle::LoadAsset<Texture>(std::string_view name);
template <>
std::shared_ptr<Sprite> AssetBundle::LoadAsset<Sprite>(std::string_view name);
template <>
std::shared_ptr<SpriteSheet> AssetBundle::LoadAsset<SpriteSheet>(std::string_view name);
template <>
std::shared_ptr<Prefab> AssetBundle::LoadAsset<Prefab>(std::string_view name);
template <>
std::shared_ptr<const VideoClip> AssetBundle::LoadAsset<const VideoClip>(std::string_view name);
template <>
std::shared_ptr<const AnimatorController> AssetBundle::LoadAsset<const AnimatorController>(std::string_view name);
template <>
std::shared_ptr<AnimatorController> AssetBundle::LoadAsset<AnimatorController>(std::string_view name);

}  // namespace engine
