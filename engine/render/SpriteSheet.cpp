/*
 * Turns a picture and its JSON atlas into a set of sprites that share one texture. Load strips a
 * known extension, reads both resources from the same base path and hands them to FromAtlas, which
 * parses, checks and indexes the frames. Find then goes from a name through byName_ to a position
 * in sprites_. A sheet is returned complete or not at all.
 */
#include "engine/render/SpriteSheet.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/platform/RegularFile.h"
#include "engine/platform/Resources.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr std::string_view kJsonExtension[] = {".json"};

std::string_view WithoutExtension(std::string_view path) {
  for (std::string_view ext : {".png", ".json"}) {
    // The strict size check keeps a path that is nothing but an extension, such as ".png", from
    // becoming empty. At most one extension is removed: "a.json.png" becomes "a.json".
    if (path.size() > ext.size() && path.substr(path.size() - ext.size()) == ext) {
      return path.substr(0, path.size() - ext.size());
    }
  }
  return path;
}

std::optional<std::string> ReadAtlasText(std::string_view base) {
  const auto found = Resources::FullPath(base, kJsonExtension);
  if (!found) return std::nullopt;
  auto text = RegularFile::ReadText(*found);
  return text ? std::optional(std::move(text).value()) : std::nullopt;
}

}  // namespace

std::shared_ptr<SpriteSheet> SpriteSheet::Load(std::string_view path) {
  const std::string_view base = WithoutExtension(path);
  std::shared_ptr<Texture> texture = Texture::Load(base);
  if (texture == nullptr) return nullptr;
  const auto atlas = ReadAtlasText(base);
  if (!atlas) {
    Log::Warning("Failed to load sprite sheet atlas: " + std::string(base));
    return nullptr;
  }
  return FromAtlas(std::move(texture), *atlas, std::string(base));
}

std::shared_ptr<SpriteSheet> SpriteSheet::FromAtlas(std::shared_ptr<Texture> texture, std::string_view atlasJson,
                                                    std::string name) {
  if (texture == nullptr) return nullptr;
  auto sheet = std::make_shared<SpriteSheet>();
  sheet->name_ = std::move(name);
  // Copied, not moved, because every frame below takes its own reference to the same texture.
  sheet->texture_ = texture;
  try {
    const auto document = nlohmann::json::parse(atlasJson);
    const auto& frames = document.at("frames");
    if (!frames.is_object()) throw std::runtime_error("\"frames\" is not an object");
    // A sheet drawn at another scale than the usual 100 pixels per world unit says so in "meta".
    float pixelsPerUnit = 100.0f;
    // A missing "meta", or one that isn't an object, leaves 100. At 200, a frame 100 pixels wide
    // measures 0.5 world units.
    if (const auto meta = document.find("meta"); meta != document.end() && meta->is_object()) {
      pixelsPerUnit = meta->value("pixelsPerUnit", 100.0f);
    }
    // Sprite::worldSize divides by this value, so zero must not get through; the negated test
    // would also refuse NaN.
    if (!(pixelsPerUnit > 0.0f)) throw std::runtime_error("\"pixelsPerUnit\" is not above 0");
    for (const auto& [frameName, frame] : frames.items()) {
      auto sprite = std::make_shared<Sprite>();
      sprite->name = frameName;
      sprite->texture = texture;
      sprite->rect = {frame.at("x").get<int>(), frame.at("y").get<int>(), frame.at("w").get<int>(),
                      frame.at("h").get<int>()};
      sprite->pivot = {frame.value("pivotX", 0.5f), frame.value("pivotY", 0.5f)};
      sprite->pixelsPerUnit = pixelsPerUnit;
      if (auto border = frame.find("border"); border != frame.end()) {
        // The array order matches SpriteBorder's fields: left, bottom, right, top. With fewer than
        // four entries at() throws, which rejects the sheet.
        sprite->border = {border->at(0).get<int>(), border->at(1).get<int>(), border->at(2).get<int>(),
                          border->at(3).get<int>()};
      }
      const PixelRect& r = sprite->rect;
      if (r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0 || r.x + r.w > texture->width() ||
          r.y + r.h > texture->height()) {
        throw std::runtime_error("frame \"" + frameName + "\" lies outside the picture");
      }
      sheet->sprites_.push_back(std::move(sprite));
    }
  } catch (const std::exception& error) {
    // Parse errors, missing keys, wrong types and the throws above all end here, so one bad frame
    // discards the frames already read.
    Log::Warning("Failed to read sprite sheet " + sheet->name_ + ": " + error.what());
    return nullptr;
  }
  // Sort before filling byName_: it stores positions in sprites_, which a later reorder would make
  // point at other frames.
  std::sort(sheet->sprites_.begin(), sheet->sprites_.end(),
            [](const auto& a, const auto& b) { return a->name < b->name; });
  for (std::size_t i = 0; i < sheet->sprites_.size(); ++i) sheet->byName_.emplace(sheet->sprites_[i]->name, i);
  return sheet;
}

std::shared_ptr<Sprite> SpriteSheet::Find(std::string_view frame) const {
  const auto it = byName_.find(std::string(frame));
  return it == byName_.end() ? nullptr : sprites_[it->second];
}

}  // namespace engine
