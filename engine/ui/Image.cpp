/*
 * Builds one screen quad per image from its rect, sprite and fill. Submit takes the rectangle from
 * DrawnRect, works out the texture coordinates, cuts both by the fill, then maps the corners to
 * the screen through the context.
 */
#include "engine/ui/Image.h"

#include "engine/render/Renderer.h"

namespace engine {

void Image::SetNativeSize() {
  RectTransform* rect = rectTransform();
  if (rect == nullptr || !sprite || sprite->pixelsPerUnit <= 0) return;
  // A 64 by 32 sprite at 50 pixels per unit gets 2 canvas units per pixel, so a size of 128 by 64.
  const float unitsPerPixel = 100.0f / sprite->pixelsPerUnit;
  rect->SetSize({static_cast<float>(sprite->rect.w) * unitsPerPixel, static_cast<float>(sprite->rect.h) * unitsPerPixel});
}

Rect Image::DrawnRect() const {
  const RectTransform* rect = rectTransform();
  if (rect == nullptr) return {};
  Rect r = rect->rect();
  if (!preserveAspect || !sprite || sprite->rect.w <= 0 || sprite->rect.h <= 0 || r.width <= 0 || r.height <= 0)
    return r;
  const float spriteAspect = static_cast<float>(sprite->rect.w) / static_cast<float>(sprite->rect.h);
  // A 200 by 100 rect is too wide for a square sprite: the width shrinks to 100 and x moves in by
  // 50. A rect that is too tall loses height instead.
  if (r.width / r.height > spriteAspect) {
    const float w = r.height * spriteAspect;
    r.x += (r.width - w) * 0.5f;
    r.width = w;
  } else {
    const float h = r.width / spriteAspect;
    r.y += (r.height - h) * 0.5f;
    r.height = h;
  }
  return r;
}

void Image::Submit(const CanvasDrawContext& context) const {
  Color tint = color;
  tint.a *= context.alpha;
  if (tint.a <= 0) return;
  const Rect r = DrawnRect();
  float x0 = r.xMin(), x1 = r.xMax(), y0 = r.yMin(), y1 = r.yMax();  // local, y up
  // Texture coordinates: u from the left, v from the top of the sprite's rectangle in its texture.
  float u0 = 0, u1 = 1, vTop = 0, vBottom = 1;
  Texture* texture = nullptr;
  if (sprite && sprite->texture) {
    texture = sprite->texture.get();
    const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
    if (tw <= 0 || th <= 0) return;
    const PixelRect& s = sprite->rect;
    u0 = static_cast<float>(s.x) / tw;
    u1 = static_cast<float>(s.x + s.w) / tw;
    vTop = static_cast<float>(s.y) / th;
    vBottom = static_cast<float>(s.y + s.h) / th;
  }
  if (type == ImageType::Filled) {
    // Positions and texture coordinates are cut by the same fraction, so the picture is cropped,
    // not squeezed.
    const float f = Clamp01(fillAmount);
    if (f <= 0) return;
    if (fillMethod == FillMethod::Horizontal) {
      if (fillOrigin == 0) {
        x1 = x0 + (x1 - x0) * f;
        u1 = u0 + (u1 - u0) * f;
      } else {
        x0 = x1 - (x1 - x0) * f;
        u0 = u1 - (u1 - u0) * f;
      }
    } else if (fillOrigin == 0) {
      // Local y grows upward but v grows downward, so a fill from the bottom moves vTop towards
      // vBottom. At 0.25, a height of 100 becomes 25, and v from 0 to 1 becomes 0.75 to 1.
      y1 = y0 + (y1 - y0) * f;
      vTop = vBottom + (vTop - vBottom) * f;
    } else {
      y0 = y1 - (y1 - y0) * f;
      vBottom = vTop + (vBottom - vTop) * f;
    }
  }
  ScreenQuad quad;
  quad.texture = texture;
  // Corners run clockwise from the local top left, so corner 0 goes with uvMin and corner 2 with
  // uvMax.
  quad.corners[0] = context.ToScreen({x0, y1});
  quad.corners[1] = context.ToScreen({x1, y1});
  quad.corners[2] = context.ToScreen({x1, y0});
  quad.corners[3] = context.ToScreen({x0, y0});
  quad.uvMin = {u0, vTop};
  quad.uvMax = {u1, vBottom};
  quad.color = tint;
  quad.order = context.order;
  context.Submit(quad);
}

}  // namespace engine
