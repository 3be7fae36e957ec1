#pragma once
// A sprite sheet: one PNG and its JSON atlas {"frames": {"name": {"x","y","w","h","pivotX","pivotY"}}}
// (optional "border": [left, bottom, right, top] per frame), its sprites found by name.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/Sprite.h"

namespace engine {

class SpriteSheet {
 public:
  /// Loads "<path>.png" and "<path>.json" by resource path (never outside the resources). Nothing (and a warning)
  /// when either is missing, the JSON is malformed, or a frame lies outside the picture.
  static std::shared_ptr<SpriteSheet> Load(std::string_view path);
  /// Builds a sheet from a picture already loaded and the atlas text (for bundles).
  static std::shared_ptr<SpriteSheet> FromAtlas(std::shared_ptr<Texture> texture, std::string_view atlasJson,
                                                std::string name);

  const std::string& name() const { return name_; }
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  /// The sprite of that frame name; null when the sheet has none. Lives as long as a pointer is kept.
  std::shared_ptr<Sprite> Find(std::string_view frame) const;
  /// Every frame, in name order.
  const std::vector<std::shared_ptr<Sprite>>& sprites() const { return sprites_; }

 private:
  std::string name_;
  std::shared_ptr<Texture> texture_;
  std::vector<std::shared_ptr<Sprite>> sprites_;
  std::unordered_map<std::string, std::size_t> byName_;
};

}  // namespace engine
