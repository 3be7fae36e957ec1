#pragma once
// The JSON fields of one component of a prefab, as its factory reads them. Each Read leaves the
// value as it is when the field is absent, and records an error when it has the wrong type. Sprites
// and clips are named by resource path ("Game/Hud/heart_full", "Game/Atlas/hud#Game/Hud/combo") or
// by the name of an asset of the prefab's bundle ("stage#sky"), which is tried first; never by a
// path that is absolute or climbs with "..".
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace engine {

class AnimatorController;
class AssetBundle;
class AudioClip;
struct Sprite;
class VideoClip;

class PrefabFields {
 public:
  /// `where` names the component in messages ("Prefab Note: SpriteRenderer on Note/Head").
  PrefabFields(const nlohmann::json& fields, AssetBundle* bundle, std::string where);

  bool Has(std::string_view key) const;
  void Read(std::string_view key, bool& out);
  void Read(std::string_view key, int& out);
  void Read(std::string_view key, std::uint32_t& out);
  void Read(std::string_view key, float& out);
  void Read(std::string_view key, std::string& out);
  /// [x, y]
  void Read(std::string_view key, Vec2& out);
  /// [x, y] or [x, y, z]
  void Read(std::string_view key, Vec3& out);
  /// [r, g, b] or [r, g, b, a], each 0 to 1
  void Read(std::string_view key, Color& out);
  /// One of the names given.
  template <class E>
  void ReadEnum(std::string_view key, E& out, std::initializer_list<std::pair<std::string_view, E>> names);
  /// A sprite by bundle asset or resource path; a name that finds nothing leaves `out` null (warning).
  void ReadSprite(std::string_view key, std::shared_ptr<Sprite>& out);
  /// An array of sprite names, each as ReadSprite; a name that finds nothing gives a null entry.
  void ReadSprites(std::string_view key, std::vector<std::shared_ptr<Sprite>>& out);
  /// A clip by bundle asset or resource path (".ogg"); nothing found leaves `out` null (warning).
  void ReadClip(std::string_view key, std::shared_ptr<const AudioClip>& out);
  /// An animation controller by bundle asset or resource path (".controller"); nothing found
  /// leaves `out` null (warning).
  void ReadController(std::string_view key, std::shared_ptr<const AnimatorController>& out);
  /// A video clip by bundle asset or resource path (".webm"); nothing found leaves `out` null
  /// (warning), and so does a name that climbs out of the bundle (error).
  void ReadVideoClip(std::string_view key, std::shared_ptr<const VideoClip>& out);

  /// The raw value of a field (null when absent), for factories with fields of their own shape;
  /// marks it read.
  const nlohmann::json& Raw(std::string_view key);
  /// Records why the component cannot be built.
  void Fail(std::string why);
  bool ok() const { return error_.empty(); }
  /// The first error, with `where` in front.
  const std::string& error() const { return error_; }
  /// The fields present that no Read asked for ("type" excepted).
  std::vector<std::string> Unread() const;
  const std::string& where() const { return where_; }
  /// The bundle the prefab came from (its assets are tried first), or null.
  AssetBundle* bundle() const { return bundle_; }

 private:
  const nlohmann::json* Find(std::string_view key);
  bool Floats(const nlohmann::json& value, float* out, std::size_t least, std::size_t most);

  const nlohmann::json& fields_;
  AssetBundle* bundle_;
  std::string where_;
  std::string error_;
  std::set<std::string, std::less<>> read_;
};

template <class E>
void PrefabFields::ReadEnum(std::string_view key, E& out, std::initializer_list<std::pair<std::string_view, E>> names) {
  std::string word;
  if (!Has(key)) return;
  Read(key, word);
  for (const auto& [name, value] : names)
    if (name == word) {
      out = value;
      return;
    }
  Fail("the field \"" + std::string(key) + "\" has no value \"" + word + "\"");
}

}  // namespace engine
