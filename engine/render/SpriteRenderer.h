#pragma once
// Draws a sprite at its object's transform: tinted, flipped, at its own size or stretched to a
// size in world units (whole, or sliced so its borders keep their size); or, with another built-in
// material than "Sprites/Default", the picture of the source it is linked to (a video player's
// frame) stretched over the same quad.
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Weak.h"
#include "engine/render/Drawable.h"
#include "engine/render/Materials.h"
#include "engine/render/PictureSource.h"
#include "engine/render/Sprite.h"

namespace engine {

enum class SpriteDrawMode {
  Simple,     ///< the sprite's own size (pixels / pixelsPerUnit)
  Stretched,  ///< the whole sprite stretched to `size`
  Sliced,     ///< stretched to `size`, the sprite's borders unstretched (9-patch)
};

class SpriteRenderer : public Drawable {
 public:
  std::shared_ptr<Sprite> sprite;
  /// Tint multiplied into the sprite's pixels; alpha is the opacity.
  Color color;
  bool flipX = false;
  bool flipY = false;
  SpriteDrawMode drawMode = SpriteDrawMode::Simple;
  /// World size for Stretched and Sliced draws (before the transform's scale).
  Vec2 size{1, 1};
  /// The built-in material (Materials): "Sprites/Default" draws `sprite`, "BG/VideoMaterial" the
  /// picture of `pictureSource`. Stage scripts switch it.
  std::string material{Materials::kSpritesDefault};
  /// The source (a video player) whose picture this renderer draws with a material other than
  /// "Sprites/Default". While it is gone or has no picture yet, the renderer draws its own sprite
  /// (nothing when it has none), so a quad waiting for its video never shows a stale frame.
  Weak<PictureSource> pictureSource;

  /// Size drawn, in world units before the transform's scale.
  Vec2 drawnSize() const;

  void Draw(DrawContext& context) const override;

 private:
  void DrawPicture(DrawContext& context, const Sprite& s, Vec2 extent, Vec2 pivot, bool sliced) const;
};

}  // namespace engine
