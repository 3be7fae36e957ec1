/*
 * Answers sprite and sheet requests from two maps keyed by the path exactly as given, loading on
 * the first request. Null results are stored as well, so a path that failed stays null until
 * Clear. A frame request goes through GetSheet, so it also leaves its sheet cached.
 */
#include "engine/render/SpriteCache.h"

#include <string>
#include <unordered_map>

namespace engine {
namespace {

std::unordered_map<std::string, std::shared_ptr<Sprite>>& Sprites() {
  static std::unordered_map<std::string, std::shared_ptr<Sprite>> sprites;
  return sprites;
}

std::unordered_map<std::string, std::shared_ptr<SpriteSheet>>& Sheets() {
  static std::unordered_map<std::string, std::shared_ptr<SpriteSheet>> sheets;
  return sheets;
}

}  // namespace

std::shared_ptr<Sprite> SpriteCache::GetSprite(std::string_view path) {
  auto& sprites = Sprites();
  std::string key(path);
  if (auto it = sprites.find(key); it != sprites.end()) return it->second;
  std::shared_ptr<Sprite> sprite;
  // The first '#' splits the path: "UI/Icons#star" looks up frame "star" in sheet "UI/Icons".
  if (const auto hash = path.find('#'); hash != std::string_view::npos) {
    if (auto sheet = GetSheet(path.substr(0, hash))) sprite = sheet->Find(path.substr(hash + 1));
  } else {
    // The name is the part after the last slash, extension included: "BG/sky.png" gives "sky.png".
    std::string name(path.substr(path.find_last_of('/') == std::string_view::npos ? 0 : path.find_last_of('/') + 1));
    sprite = Sprite::Whole(Texture::Load(path), std::move(name));
  }
  sprites.emplace(std::move(key), sprite);
  return sprite;
}

std::shared_ptr<SpriteSheet> SpriteCache::GetSheet(std::string_view path) {
  auto& sheets = Sheets();
  std::string key(path);
  if (auto it = sheets.find(key); it != sheets.end()) return it->second;
  auto sheet = SpriteSheet::Load(path);
  sheets.emplace(std::move(key), sheet);
  return sheet;
}

bool SpriteCache::HasSheet(std::string_view path) { return Sheets().contains(std::string(path)); }

void SpriteCache::Clear() {
  Sprites().clear();
  Sheets().clear();
}

}  // namespace engine
