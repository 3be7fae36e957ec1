/*
 * Writes asset bundles as zip archives with a manifest that gives each asset its kind, and loads
 * assets back out of them. PackAssetBundle checks the assets, writes the archive and reads it back
 * to test its ratios; LoadFromFile indexes the entries, holds the manifest against them and only
 * then adds the bundle to a process-wide registry. A LoadAsset asks the bundle's cache first; on a
 * miss, Expect tests name and kind, and ReadEntry inflates the data within the content limits.
 * Unload closes the archive, so later loads depend on what the cache still holds.
 */
#include "engine/assets/AssetBundle.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimatorController.h"
#include "engine/assets/Prefab.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipPrefetch.h"
#include "engine/core/Log.h"
#include "engine/platform/ContentLimits.h"
#include "engine/platform/RegularFile.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteCache.h"
#include "engine/render/SpriteSheet.h"
#include "engine/render/Texture.h"
#include "engine/video/VideoClip.h"

namespace engine {
namespace {

constexpr std::string_view kManifest = "manifest.json";

constexpr std::array<std::pair<AssetKind, std::string_view>, 7> kKindNames = {{
    {AssetKind::Text, "text"},
    {AssetKind::Audio, "audio"},
    {AssetKind::Sprite, "sprite"},
    {AssetKind::SpriteSheet, "spritesheet"},
    {AssetKind::Controller, "controller"},
    {AssetKind::Prefab, "prefab"},
    {AssetKind::Video, "video"},
}};

// Holds each bundle from the end of a successful LoadFromFile until its Unload. Its shared_ptr
// keeps a bundle alive even when the caller drops its own.
std::vector<std::shared_ptr<AssetBundle>>& Loaded() {
  static std::vector<std::shared_ptr<AssetBundle>> bundles;
  return bundles;
}

std::string SheetPicture(std::string_view name) { return std::string(name) + ".png"; }
std::string SheetAtlas(std::string_view name) { return std::string(name) + ".json"; }

/// The archive entries an asset of this kind is stored in.
std::vector<std::string> EntriesOf(std::string_view name, AssetKind kind) {
  // The picture comes first because LoadBytes reads the front entry. A sheet "Chars/hero" is
  // stored as "Chars/hero.png" and "Chars/hero.json", so the duplicate test and the loader look
  // for those, not for the bare name.
  if (kind == AssetKind::SpriteSheet) return {SheetPicture(name), SheetAtlas(name)};
  return {std::string(name)};
}

bool Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

/// Removes a bundle just written when an entry inflates more than the ratio limit allows.
bool CheckRatios(const std::filesystem::path& file, const ContentLimits& limits, std::string* error) {
  // Works on the finished file, because the compressed sizes are known only once zip_close has
  // written it.
  int code = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &code);
  if (archive == nullptr) return Fail(error, "cannot read back " + file.string());
  std::string why;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0) && why.empty(); ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0) continue;
    // With a ratio limit of 100, an entry of 200 compressed bytes may inflate to 20000. One stored
    // in 0 bytes counts as 1, which leaves an empty entry within the limit.
    if (stat.size > std::max<std::uint64_t>(stat.comp_size, 1) * limits.zipEntryMaxRatio)
      why = std::string(stat.name) + " inflates from " + std::to_string(stat.comp_size) + " to " +
            std::to_string(stat.size) + " bytes, more than " + std::string(ContentLimits::kZipEntryMaxRatioKey) +
            " (" + std::to_string(limits.zipEntryMaxRatio) + ")";
  }
  zip_discard(archive);
  if (why.empty()) return true;
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  return Fail(error, why);
}

}  // namespace

std::string_view AssetKindName(AssetKind kind) {
  for (const auto& [k, word] : kKindNames)
    if (k == kind) return word;
  return "text";
}

std::optional<AssetKind> AssetKindFromName(std::string_view name) {
  for (const auto& [k, word] : kKindNames)
    if (word == name) return k;
  return std::nullopt;
}

bool IsSafeEntryName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    return false;
  std::size_t start = 0;
  // The `<=` gives a trailing slash its empty last part: in "a/" the first part ends at 1, start
  // becomes 2, equal to the size, and the empty part is refused. In "a/b" start goes from 2 to 4,
  // past the size of 3, and the loop ends.
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

bool PackAssetBundle(const std::filesystem::path& file, std::span<const BundleAsset> assets, std::string* error) {
  nlohmann::ordered_json kinds = nlohmann::ordered_json::object();
  // Holds entry names, not asset names, and starts with the manifest's own. So an asset called
  // "manifest.json" is refused, and so is a plain asset "a.png" next to a sheet "a".
  std::set<std::string, std::less<>> used{std::string(kManifest)};
  // What a loader would refuse is not written: entries past the size limit, pictures past the pixel limit.
  const ContentLimits limits = ContentLimits::Current();
  // Used only before the archive is created, so what it removes is a file that already stood at
  // this path.
  auto refuse = [&](std::string why) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return Fail(error, std::move(why));
  };
  for (const BundleAsset& asset : assets) {
    if (!IsSafeEntryName(asset.name)) return Fail(error, "unsafe asset name: " + asset.name);
    for (const std::size_t size : {asset.data.size(), asset.atlas.size()})
      if (size > limits.zipEntryMaxBytes)
        return refuse(asset.name + " is " + std::to_string(size) + " bytes, more than " +
                      std::string(ContentLimits::kZipEntryMaxBytesKey) + " (" + std::to_string(limits.zipEntryMaxBytes) +
                      ")");
    if (asset.kind == AssetKind::Sprite || asset.kind == AssetKind::SpriteSheet)
      if (const std::string why = Texture::CheckPng(asset.data); !why.empty()) return refuse(asset.name + ": " + why);
    for (const std::string& entry : EntriesOf(asset.name, asset.kind))
      if (!used.insert(entry).second) return Fail(error, "asset name used twice: " + entry);
    kinds[asset.name] = AssetKindName(asset.kind);
  }
  const std::string manifest = nlohmann::ordered_json{{"assets", kinds}}.dump(2);

  std::error_code ignored;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
  int code = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (archive == nullptr) return Fail(error, "cannot create " + file.string());

  // The buffers are read at zip_close: `assets` and `manifest` outlive it.
  auto add = [&](const std::string& entry, const void* data, std::size_t size, bool store) {
    zip_source_t* source = zip_source_buffer(archive, data, size, 0);
    if (source == nullptr) return false;
    const zip_int64_t index = zip_file_add(archive, entry.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      // libzip takes over the source only when zip_file_add succeeds, so after a failure it has to
      // be freed here.
      zip_source_free(source);
      return false;
    }
    if (store) zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    return true;
  };
  bool ok = add(std::string(kManifest), manifest.data(), manifest.size(), false);
  for (const BundleAsset& asset : assets) {
    if (!ok) break;
    // These kinds count as compressed by their own formats, where deflating again costs time for
    // little gain, so they are stored as they are. Text, controllers, prefabs and the atlas of a
    // sheet are deflated.
    const bool compressed = asset.kind == AssetKind::Audio || asset.kind == AssetKind::Sprite ||
                            asset.kind == AssetKind::SpriteSheet || asset.kind == AssetKind::Video;
    if (asset.kind == AssetKind::SpriteSheet) {
      ok = add(SheetPicture(asset.name), asset.data.data(), asset.data.size(), true) &&
           add(SheetAtlas(asset.name), asset.atlas.data(), asset.atlas.size(), false);
    } else {
      ok = add(asset.name, asset.data.data(), asset.data.size(), compressed);
    }
  }
  if (!ok) {
    // The message belongs to the archive, so it is copied before zip_discard frees it.
    const std::string why = zip_strerror(archive);
    zip_discard(archive);
    return Fail(error, "cannot add to " + file.string() + ": " + why);
  }
  if (zip_close(archive) != 0) {
    const std::string why = zip_strerror(archive);
    zip_discard(archive);
    return Fail(error, "cannot write " + file.string() + ": " + why);
  }
  return CheckRatios(file, limits, error);
}

// Returns null on any failure, after an Info line with the reason and a Warning with the file's
// name. The bundle is registered last, so a failed load leaves nothing in the registry: the local
// shared_ptr goes away and the destructor closes the archive.
std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  auto fail = [&name](std::string_view why) -> std::shared_ptr<AssetBundle> {
    Log::Info("AssetBundle " + name + ": " + std::string(why));
    Log::Warning("Failed to load AssetBundle: " + name);
    return nullptr;
  };
  std::error_code ec;
  auto opened = RegularFile::Open(file);
  if (!opened) return fail(opened.error().Message());
  // The registry is searched by canonical path, so "mods/../a.bundle" and "a.bundle" count as one
  // file, as does a link to it. The absolute path is the fallback when resolving fails.
  std::filesystem::path canonical = std::filesystem::weakly_canonical(file, ec);
  if (ec) canonical = std::filesystem::absolute(file, ec);
  for (const auto& loaded : Loaded())
    if (loaded->file_ == canonical) return fail("this file is loaded already");

  int code = 0;
  zip_t* archive = zip_fdopen(opened->descriptor(), ZIP_RDONLY, &code);
  if (archive == nullptr) return fail("not a zip archive");
  opened->Release();  // the archive closes it now
  std::shared_ptr<AssetBundle> bundle(new AssetBundle());
  bundle->archive_ = archive;  // closed by the destructor on any failure below
  bundle->name_ = name;
  bundle->file_ = canonical;

  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* entry = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
    if (entry == nullptr) continue;
    const std::string_view entryName(entry);
    if (entryName.ends_with('/')) continue;  // a folder
    if (!IsSafeEntryName(entryName)) {
      Log::Warning("AssetBundle " + name + ": ignored the entry with an unsafe name " + std::string(entryName));
      continue;
    }
    // Folders and unsafe names get no index here, so ReadEntry cannot find them and a manifest
    // that lists one fails the load.
    bundle->entries_.emplace(entryName, i);
  }

  const auto manifestBytes = bundle->ReadEntry(kManifest);
  if (!manifestBytes) return fail("no manifest.json");
  try {
    const auto manifest = nlohmann::json::parse(manifestBytes->begin(), manifestBytes->end());
    const auto& assets = manifest.at("assets");
    if (!assets.is_object()) return fail("manifest.json has no \"assets\" object");
    for (const auto& [asset, word] : assets.items()) {
      const auto kind = word.is_string() ? AssetKindFromName(word.get<std::string>()) : std::nullopt;
      if (!kind) return fail("unknown kind of " + asset + " in manifest.json");
      if (!IsSafeEntryName(asset)) return fail("unsafe asset name " + asset + " in manifest.json");
      // Each listed asset must have all its entries: a sheet without its atlas fails the whole
      // bundle. Entries the manifest does not list are accepted but have no kind, so Expect turns
      // them away.
      for (const std::string& part : EntriesOf(asset, *kind))
        if (!bundle->entries_.contains(part)) return fail("manifest.json lists " + asset + " but there is no " + part);
      bundle->kinds_.emplace(asset, *kind);
    }
  } catch (const nlohmann::json::exception& e) {
    return fail(std::string("manifest.json cannot be read: ") + e.what());
  }
  Loaded().push_back(bundle);
  return bundle;
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() { return Loaded(); }

void AssetBundle::UnloadAllAssetBundles(bool unloadAllLoadedObjects) {
  // The copy also holds a reference to each bundle, so none is destroyed in the middle of its own
  // Unload when the registry had the last one.
  const auto bundles = Loaded();  // Unload edits the registry
  for (const auto& bundle : bundles) bundle->Unload(unloadAllLoadedObjects);
}

AssetBundle::~AssetBundle() {
  if (archive_ != nullptr) zip_discard(archive_);
}

// May be called again: after Unload(false), Unload(true) finds the archive closed and just clears
// the cache. Clearing drops the bundle's references only, so objects handed out live on while
// someone holds them. The asset names and kinds stay and can still be listed.
void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  if (archive_ != nullptr) {
    zip_discard(archive_);
    archive_ = nullptr;
    std::erase_if(Loaded(), [this](const auto& b) { return b.get() == this; });
  }
  if (unloadAllLoadedObjects) loaded_.clear();
}

bool AssetBundle::Contains(std::string_view name) const { return kinds_.find(name) != kinds_.end(); }

std::optional<AssetKind> AssetBundle::KindOf(std::string_view name) const {
  const auto it = kinds_.find(name);
  if (it == kinds_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> names;
  for (const auto& [asset, kind] : kinds_) names.push_back(asset);
  return names;
}

std::optional<std::vector<std::uint8_t>> AssetBundle::ReadEntry(std::string_view entry) const {
  const auto it = entries_.find(entry);
  if (archive_ == nullptr || it == entries_.end()) return std::nullopt;
  const auto index = static_cast<zip_uint64_t>(it->second);
  zip_stat_t stat;
  zip_stat_init(&stat);
  // A size field means something only when its bit in `valid` is set, and without both sizes the
  // limits below could not be tested.
  if (zip_stat_index(archive_, index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0 ||
      (stat.valid & ZIP_STAT_COMP_SIZE) == 0)
    return std::nullopt;
  // Refused before anything is inflated: an entry that says it is larger than the limits.
  const ContentLimits limits = ContentLimits::Current();
  const std::uint64_t compressed = std::max<std::uint64_t>(stat.comp_size, 1);
  // Divides to find an overflow before multiplying: with a ratio limit of 1000, 2 compressed bytes
  // allow 2000, while a product too large for 64 bits becomes UINT64_MAX instead of wrapping round
  // to a small limit.
  const std::uint64_t byRatio = compressed > UINT64_MAX / limits.zipEntryMaxRatio
                                    ? UINT64_MAX
                                    : compressed * limits.zipEntryMaxRatio;
  auto refuse = [&](std::string_view limit, std::uint64_t value) -> std::optional<std::vector<std::uint8_t>> {
    Log::Error("AssetBundle " + name_ + ": the entry " + std::string(entry) + " inflates to " +
               std::to_string(stat.size) + " bytes from " + std::to_string(stat.comp_size) + ", past " +
               std::string(limit) + " (" + std::to_string(value) + ")");
    return std::nullopt;
  };
  if (stat.size > limits.zipEntryMaxBytes) return refuse(ContentLimits::kZipEntryMaxBytesKey, limits.zipEntryMaxBytes);
  if (stat.size > byRatio) return refuse(ContentLimits::kZipEntryMaxRatioKey, limits.zipEntryMaxRatio);

  zip_file_t* in = zip_fopen_index(archive_, index, 0);
  if (in == nullptr) return std::nullopt;
  // Inflates no more than the size the entry declares, which is within the limits: one byte more
  // means the header lies, and reading stops there.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stat.size));
  std::size_t got = 0;
  while (got < bytes.size()) {
    // zip_fread may hand over fewer bytes than asked for, hence the loop. 0 means the end and a
    // negative number an error; both leave `got` short of the size, which the test after the close
    // reports as damage.
    const zip_int64_t n = zip_fread(in, bytes.data() + got, bytes.size() - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  std::uint8_t beyond = 0;
  // The probe for one more byte is made only when the full size has arrived. It also runs for an
  // entry of size 0, where the loop above never starts.
  const bool longer = got == bytes.size() && zip_fread(in, &beyond, 1) > 0;
  // A damaged entry fails its checksum on the last read or on close.
  const bool closed = zip_fclose(in) == 0;
  if (longer) {
    Log::Error("AssetBundle " + name_ + ": the entry " + std::string(entry) + " inflates past the " +
               std::to_string(stat.size) + " bytes it declares");
    return std::nullopt;
  }
  if (got != bytes.size() || !closed) {
    Log::Warning("AssetBundle " + name_ + ": the entry " + std::string(entry) + " is damaged");
    return std::nullopt;
  }
  return bytes;
}

// Tests name, kind and archive in that order, so the warning gives the first reason that applies.
// The kinds survive Unload, which lets an unloaded bundle be told apart from an asset that was
// never in it.
bool AssetBundle::Expect(std::string_view name, AssetKind kind) const {
  const auto found = KindOf(name);
  if (!found) {
    Log::Warning("AssetBundle " + name_ + " has no asset " + std::string(name));
    return false;
  }
  if (*found != kind) {
    Log::Warning("AssetBundle " + name_ + ": " + std::string(name) + " is " + std::string(AssetKindName(*found)) +
                 ", not " + std::string(AssetKindName(kind)));
    return false;
  }
  if (archive_ == nullptr) {
    Log::Warning("AssetBundle " + name_ + " is unloaded; cannot load " + std::string(name));
    return false;
  }
  return true;
}

// Takes assets of every kind: the asset's own kind is what Expect is given, so the kind test
// cannot fail. An unknown name goes in as Text and gets the warning about a missing asset. For a
// sheet the result is the picture, not the atlas.
std::optional<std::vector<std::uint8_t>> AssetBundle::LoadBytes(std::string_view name) const {
  const AssetKind kind = KindOf(name).value_or(AssetKind::Text);
  if (!Expect(name, kind)) return std::nullopt;
  return ReadEntry(EntriesOf(name, kind).front());
}

std::optional<std::string> AssetBundle::LoadText(std::string_view name) const {
  auto bytes = LoadBytes(name);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

namespace {
/// LoadAsset's common part: the cached object, or `make()` cached.
template <class T, class Make>
std::shared_ptr<T> CachedOrMade(std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>>& loaded,
                                std::string_view name, Make make) {
  // The type is part of the key because one name can be loaded as two things: a successful
  // LoadAsset<Sprite>("bg") leaves both a Texture and a Sprite under "bg". typeid ignores the
  // const, so const T and T share an entry.
  const std::pair<std::type_index, std::string> key{typeid(T), std::string(name)};
  if (const auto it = loaded.find(key); it != loaded.end()) return std::static_pointer_cast<T>(it->second);
  std::shared_ptr<T> made = make();
  // A failure is not cached, so the next call tries again. The const is taken off because a
  // shared_ptr<void> cannot take a pointer to const; the conversion to shared_ptr<T> puts it back.
  if (made) loaded.emplace(key, std::const_pointer_cast<std::remove_const_t<T>>(made));
  return made;
}
}  // namespace

// Returns the key under which LoadAsset<const AudioClip> can pick the clip up later, or an empty
// string when there is nothing to prefetch. A clip ClipPrefetch already has is not read again.
std::string AssetBundle::PrefetchAudio(std::string_view name) const {
  if (!Expect(name, AssetKind::Audio)) return {};
  std::string key = ClipPrefetch::KeyOf(file_, name);
  if (key.empty() || ClipPrefetch::Has(key)) return key;
  auto bytes = ReadEntry(name);
  if (!bytes) return {};
  ClipPrefetch::Start(key, std::move(*bytes), std::string(name));
  return key;
}

template <>
std::shared_ptr<const AudioClip> AssetBundle::LoadAsset<const AudioClip>(std::string_view name) {
  return CachedOrMade<const AudioClip>(loaded_, name, [&]() -> std::shared_ptr<const AudioClip> {
    if (!Expect(name, AssetKind::Audio)) return nullptr;
    // The key is built from the same file and name as in PrefetchAudio, so a clip prefetched there
    // is taken without reading the entry again.
    if (const std::string key = ClipPrefetch::KeyOf(file_, name); ClipPrefetch::Has(key))
      return ClipPrefetch::Get(key);
    const auto bytes = ReadEntry(name);
    if (!bytes) return nullptr;
    return AudioClip::LoadMemory(std::as_bytes(std::span(*bytes)), std::string(name));
  });
}

template <>
std::shared_ptr<const VideoClip> AssetBundle::LoadAsset<const VideoClip>(std::string_view name) {
  return CachedOrMade<const VideoClip>(loaded_, name, [&]() -> std::shared_ptr<const VideoClip> {
    if (!Expect(name, AssetKind::Video)) return nullptr;
    auto bytes = ReadEntry(name);
    if (!bytes) return nullptr;
    auto clip = VideoClip::FromMemory(std::move(*bytes), std::string(name));
    if (!clip) {
      Log::Error("AssetBundle " + name_ + ": " + clip.error().message);
      return nullptr;
    }
    return std::move(clip.value());
  });
}

template <>
std::shared_ptr<Texture> AssetBundle::LoadAsset<Texture>(std::string_view name) {
  return CachedOrMade<Texture>(loaded_, name, [&]() -> std::shared_ptr<Texture> {
    // Textures have no kind of their own: the name must be that of a "sprite" asset. The picture
    // of a sheet is reached through LoadAsset<SpriteSheet> instead.
    if (!Expect(name, AssetKind::Sprite)) return nullptr;
    const auto bytes = ReadEntry(name);
    return bytes ? Texture::FromMemory(*bytes, std::string(name)) : nullptr;
  });
}

template <>
std::shared_ptr<Sprite> AssetBundle::LoadAsset<Sprite>(std::string_view name) {
  return CachedOrMade<Sprite>(loaded_, name, [&]() -> std::shared_ptr<Sprite> {
    // "Chars/hero#idle_0" splits at index 10 into the sheet "Chars/hero" and the frame "idle_0".
    // The sheet goes through LoadAsset and is cached there, so asking for a second frame does not
    // read the picture again.
    if (const std::size_t hash = name.find('#'); hash != std::string_view::npos) {
      const auto sheet = LoadAsset<SpriteSheet>(name.substr(0, hash));
      if (!sheet) return nullptr;
      auto sprite = sheet->Find(name.substr(hash + 1));
      if (!sprite) Log::Warning("AssetBundle " + name_ + ": the sheet has no frame " + std::string(name));
      return sprite;
    }
    return Sprite::Whole(LoadAsset<Texture>(name), std::string(name));
  });
}

template <>
std::shared_ptr<SpriteSheet> AssetBundle::LoadAsset<SpriteSheet>(std::string_view name) {
  return CachedOrMade<SpriteSheet>(loaded_, name, [&]() -> std::shared_ptr<SpriteSheet> {
    if (!Expect(name, AssetKind::SpriteSheet)) return nullptr;
    const auto picture = ReadEntry(SheetPicture(name));
    const auto atlas = ReadEntry(SheetAtlas(name));
    if (!picture || !atlas) return nullptr;
    auto texture = Texture::FromMemory(*picture, std::string(name));
    if (!texture) return nullptr;
    return SpriteSheet::FromAtlas(std::move(texture), std::string(atlas->begin(), atlas->end()), std::string(name));
  });
}

template <>
std::shared_ptr<Prefab> AssetBundle::LoadAsset<Prefab>(std::string_view name) {
  return CachedOrMade<Prefab>(loaded_, name, [&]() -> std::shared_ptr<Prefab> {
    if (!Expect(name, AssetKind::Prefab)) return nullptr;
    const auto bytes = ReadEntry(name);
    if (!bytes) return nullptr;
    return Prefab::Parse(std::string(bytes->begin(), bytes->end()), std::string(name), shared_from_this());
  });
}

template <>
std::shared_ptr<const AnimatorController> AssetBundle::LoadAsset<const AnimatorController>(std::string_view name) {
  return CachedOrMade<const AnimatorController>(loaded_, name, [&]() -> std::shared_ptr<const AnimatorController> {
    if (!Expect(name, AssetKind::Controller)) return nullptr;
    const auto bytes = ReadEntry(name);
    if (!bytes) return nullptr;
    const SpriteLookup sprites = [this](std::string_view sprite) -> std::shared_ptr<Sprite> {
      // The part before '#' decides where to look. When the bundle has that asset, the resources
      // are not tried, so a frame its sheet lacks makes Parse fail. Without a '#', find gives npos
      // and the whole name is tested.
      if (Contains(sprite.substr(0, sprite.find('#')))) return LoadAsset<Sprite>(sprite);
      return SpriteCache::GetSprite(sprite);
    };
    auto parsed = AnimatorController::Parse(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), std::string(name), sprites);
    if (!parsed) {
      Log::Warning("AssetBundle " + name_ + ": " + parsed.error().Message());
      return nullptr;
    }
    return std::move(parsed).value();
  });
}

// A controller has no mutators, so the non-const form hands out the same shared object.
template <>
std::shared_ptr<AnimatorController> AssetBundle::LoadAsset<AnimatorController>(std::string_view name) {
  return std::const_pointer_cast<AnimatorController>(LoadAsset<const AnimatorController>(name));
}

// Passes true so that the caches are emptied too, even in loaded bundles that someone still holds.
void AssetBundle::ResetClassState() { UnloadAllAssetBundles(true); }

}  // namespace engine
