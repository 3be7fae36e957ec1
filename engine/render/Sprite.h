#pragma once
// A sprite: a rectangle of a texture with a pivot, drawn at 100 pixels per world unit.
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

/// A rectangle in pixels, x to the right and y down from the top-left corner of a texture.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
};

/// Edges that a sliced (9-patch) draw keeps unstretched, in pixels of the sprite.
struct SpriteBorder {
  int left = 0, bottom = 0, right = 0, top = 0;
};

struct Sprite {
  std::string name;
  std::shared_ptr<Texture> texture;
  PixelRect rect;
  /// Fraction of the rect: x from the left edge, y from the top edge (as the atlas files write it).
  Vec2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100.0f;
  SpriteBorder border;

  /// A sprite of the whole texture with a centred pivot; nothing when `texture` is null.
  static std::shared_ptr<Sprite> Whole(std::shared_ptr<Texture> texture, std::string name);

  /// Size in world units at scale 1.
  Vec2 worldSize() const { return {rect.w / pixelsPerUnit, rect.h / pixelsPerUnit}; }
};

}  // namespace engine
