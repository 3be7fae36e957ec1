/*
 * Reads the typed fields of one component's JSON object into values the caller has preset, so a
 * missing field keeps its default. A field of the wrong type records an error through Fail, and
 * reading goes on. Find notes each key asked for, which lets Unread list the leftovers once all
 * reads are done. Sprites, clips and controllers are looked up in the bundle first and elsewhere
 * after that; one that is not found logs a warning and does not fail the component.
 */
#include "engine/assets/PrefabFields.h"

#include "engine/anim/AnimatorController.h"
#include "engine/assets/AssetBundle.h"
#include "engine/platform/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteCache.h"
#include "engine/video/VideoClip.h"

namespace engine {

PrefabFields::PrefabFields(const nlohmann::json& fields, AssetBundle* bundle, std::string where)
    : fields_(fields), bundle_(bundle), where_(std::move(where)) {}

bool PrefabFields::Has(std::string_view key) const { return fields_.is_object() && fields_.contains(key); }

// The key counts as read even if its value then has the wrong type, so it is not also reported as
// ignored.
const nlohmann::json* PrefabFields::Find(std::string_view key) {
  if (!Has(key)) return nullptr;
  read_.emplace(key);
  return &fields_.find(key).value();
}

// The first failure is kept and later ones are dropped.
void PrefabFields::Fail(std::string why) {
  if (error_.empty()) error_ = where_ + ": " + why;
}

namespace {
std::string WrongType(std::string_view key, std::string_view wanted) {
  return "the field \"" + std::string(key) + "\" is not " + std::string(wanted);
}
}  // namespace

void PrefabFields::Read(std::string_view key, bool& out) {
  if (const auto* v = Find(key)) v->is_boolean() ? void(out = v->get<bool>()) : Fail(WrongType(key, "true or false"));
}

void PrefabFields::Read(std::string_view key, int& out) {
  // A value written as 2.0 is a float in JSON and is refused here.
  if (const auto* v = Find(key)) v->is_number_integer() ? void(out = v->get<int>()) : Fail(WrongType(key, "a whole number"));
}

void PrefabFields::Read(std::string_view key, std::uint32_t& out) {
  // The JSON parser stores whole numbers from 0 up as unsigned, so -1 fails this test.
  if (const auto* v = Find(key))
    v->is_number_unsigned() ? void(out = v->get<std::uint32_t>()) : Fail(WrongType(key, "a whole number from 0"));
}

void PrefabFields::Read(std::string_view key, float& out) {
  if (const auto* v = Find(key)) v->is_number() ? void(out = v->get<float>()) : Fail(WrongType(key, "a number"));
}

void PrefabFields::Read(std::string_view key, std::string& out) {
  if (const auto* v = Find(key)) v->is_string() ? void(out = v->get<std::string>()) : Fail(WrongType(key, "a string"));
}

// Writes nothing unless the whole array is valid. Slots of out beyond the array's length keep what
// the caller put there, and out needs room for most values.
bool PrefabFields::Floats(const nlohmann::json& value, float* out, std::size_t least, std::size_t most) {
  if (!value.is_array() || value.size() < least || value.size() > most) return false;
  for (const auto& n : value)
    if (!n.is_number()) return false;
  for (std::size_t i = 0; i < value.size(); ++i) out[i] = value[i].get<float>();
  return true;
}

void PrefabFields::Read(std::string_view key, Vec2& out) {
  const auto* v = Find(key);
  float xy[2] = {out.x, out.y};
  if (v == nullptr) return;
  if (!Floats(*v, xy, 2, 2)) return Fail(WrongType(key, "[x, y]"));
  out = {xy[0], xy[1]};
}

void PrefabFields::Read(std::string_view key, Vec3& out) {
  const auto* v = Find(key);
  float xyz[3] = {out.x, out.y, out.z};
  if (v == nullptr) return;
  if (!Floats(*v, xyz, 2, 3)) return Fail(WrongType(key, "[x, y] or [x, y, z]"));
  out = {xyz[0], xyz[1], xyz[2]};
}

void PrefabFields::Read(std::string_view key, Color& out) {
  const auto* v = Find(key);
  // Alpha starts at 1 and not at out.a: [1, 0, 0] over a half-transparent default gives an opaque
  // red.
  float rgba[4] = {out.r, out.g, out.b, 1};
  if (v == nullptr) return;
  if (!Floats(*v, rgba, 3, 4)) return Fail(WrongType(key, "[r, g, b] or [r, g, b, a]"));
  out = {rgba[0], rgba[1], rgba[2], rgba[3]};
}

void PrefabFields::ReadSprite(std::string_view key, std::shared_ptr<Sprite>& out) {
  std::string name;
  if (!Has(key)) return;
  Read(key, name);
  // An error from an earlier field stops the lookup as well, since the component will be refused
  // anyway.
  if (!ok()) return;
  // The bundle is asked for the part before '#', while the loaders get the full name: "a/b#c" is
  // checked as "a/b". Without a '#' the whole name is used.
  const std::string_view asset = std::string_view(name).substr(0, name.find('#'));
  if (!IsSafeEntryName(asset)) {
    Log::Error(where_ + ": refused the sprite \"" + name + "\": a sprite names a picture inside the bundle or the "
               "built-in resources, by a relative path without \"..\"");
    return;
  }
  // An entry the bundle contains is final: if it does not load as a sprite, the cache is not
  // tried.
  if (bundle_ != nullptr && bundle_->Contains(asset)) {
    out = bundle_->LoadAsset<Sprite>(name);
  } else {
    out = SpriteCache::GetSprite(name);
  }
  if (!out) Log::Warning(where_ + ": no sprite " + name);
}

// The list in out is replaced in one go at the end, so a malformed array leaves it untouched. A
// missing field and an explicit null are treated alike.
void PrefabFields::ReadSprites(std::string_view key, std::vector<std::shared_ptr<Sprite>>& out) {
  const nlohmann::json& names = Raw(key);
  if (names.is_null()) return;
  if (!names.is_array()) {
    Fail("the field \"" + std::string(key) + "\" is not an array of sprite names");
    return;
  }
  std::vector<std::shared_ptr<Sprite>> sprites;
  for (const nlohmann::json& name : names) {
    if (!name.is_string()) {
      Fail("the field \"" + std::string(key) + "\" is not an array of sprite names");
      return;
    }
    // Wrapping the name as a one-field object lets ReadSprite apply its name check and lookup
    // order. A name that yields no sprite still takes its slot as null, so positions match the
    // JSON list.
    const nlohmann::json one = {{"sprite", name}};
    PrefabFields entry(one, bundle_, where_);
    std::shared_ptr<Sprite> sprite;
    entry.ReadSprite("sprite", sprite);
    sprites.push_back(std::move(sprite));
  }
  out = std::move(sprites);
}

void PrefabFields::ReadClip(std::string_view key, std::shared_ptr<const AudioClip>& out) {
  std::string name;
  if (!Has(key)) return;
  Read(key, name);
  if (!ok()) return;
  if (bundle_ != nullptr && bundle_->Contains(name)) {
    out = bundle_->LoadAsset<const AudioClip>(name);
  } else {
    static constexpr std::string_view kOgg[] = {".ogg"};
    const auto bytes = Resources::LoadBytes(name, kOgg);
    // Unlike a missing field, a clip that cannot be read overwrites the caller's default with
    // null.
    out = bytes ? AudioClip::LoadMemory(std::as_bytes(std::span(*bytes)), name) : nullptr;
  }
  if (!out) Log::Warning(where_ + ": no audio clip " + name);
}

void PrefabFields::ReadController(std::string_view key, std::shared_ptr<const AnimatorController>& out) {
  std::string name;
  if (!Has(key)) return;
  Read(key, name);
  if (!ok()) return;
  if (bundle_ != nullptr && bundle_->Contains(name)) {
    out = bundle_->LoadAsset<const AnimatorController>(name);
  } else {
    out = AnimatorController::Load(name);
  }
  if (!out) Log::Warning(where_ + ": no animation controller " + name);
}

void PrefabFields::ReadVideoClip(std::string_view key, std::shared_ptr<const VideoClip>& out) {
  std::string name;
  if (!Has(key)) return;
  Read(key, name);
  if (!ok()) return;
  // A refused name is logged and leaves out unchanged; the component is still built.
  if (!IsSafeEntryName(name)) {
    Log::Error(where_ + ": refused the video clip name \"" + name + "\"");
    return;
  }
  if (bundle_ != nullptr && bundle_->Contains(name)) {
    out = bundle_->LoadAsset<const VideoClip>(name);
    if (!out) Log::Warning(where_ + ": the bundle entry " + name + " is not a video clip");
  } else if (auto clip = VideoClip::Load(name)) {
    out = std::move(clip.value());
  } else {
    // Here out keeps its earlier value, whereas a bundle entry of the wrong kind sets it to null.
    Log::Warning(where_ + ": " + clip.error().message);
  }
}

// The shared null value is static, so the returned reference stays valid when the key is missing.
const nlohmann::json& PrefabFields::Raw(std::string_view key) {
  static const nlohmann::json kNull;
  const auto* v = Find(key);
  return v ? *v : kNull;
}

// Looks at top-level keys only. If "sprite" and "enabled" were read from an object with "type",
// "sprite" and "colour", the result is just "colour".
std::vector<std::string> PrefabFields::Unread() const {
  std::vector<std::string> keys;
  if (!fields_.is_object()) return keys;
  for (const auto& [key, value] : fields_.items())
    if (key != "type" && !read_.contains(key)) keys.push_back(key);
  return keys;
}

}  // namespace engine
