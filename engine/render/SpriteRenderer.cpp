#include "engine/render/SpriteRenderer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/DrawContext.h"

namespace engine {

Vec2 SpriteRenderer::drawnSize() const {
  if (drawMode != SpriteDrawMode::Simple) return size;
  return sprite != nullptr ? sprite->worldSize() : Vec2{};
}

void SpriteRenderer::Draw(DrawContext& context) const {
  if (color.a <= 0) return;
  const Vec2 extent = drawnSize();
  if (extent.x == 0 || extent.y == 0) return;
  if (material != Materials::kSpritesDefault) {
    // The linked source's picture covers the quad this renderer would draw its sprite on.
    const PictureSource* source = pictureSource.Get();
    const Sprite* picture = source != nullptr ? source->picture() : nullptr;
    if (picture != nullptr && picture->texture != nullptr) {
      DrawPicture(context, *picture, extent, sprite != nullptr ? sprite->pivot : Vec2{0.5f, 0.5f}, false);
      return;
    }
  }
  if (sprite != nullptr && sprite->texture != nullptr)
    DrawPicture(context, *sprite, extent, sprite->pivot, drawMode == SpriteDrawMode::Sliced);
}

void SpriteRenderer::DrawPicture(DrawContext& context, const Sprite& s, Vec2 extent, Vec2 pivot, bool sliced) const {
  const Mat4 toWorld = transform()->localToWorld();
  if (!context.BeginItem(*this, s.texture.get(), toWorld.GetTranslation())) return;

  const float tw = static_cast<float>(s.texture->width());
  const float th = static_cast<float>(s.texture->height());
  // Local edges around the pivot (pivot y counts from the top edge).
  const float left = -pivot.x * extent.x;
  const float top = pivot.y * extent.y;
  const float right = left + extent.x;
  const float bottom = top - extent.y;

  // Columns and rows: the outer edges, and the inner border lines when sliced.
  float xs[4] = {left, left, right, right};
  float ys[4] = {bottom, bottom, top, top};
  float us[4] = {0, 0, 1, 1};
  float vs[4] = {1, 1, 0, 0};  // v runs down the picture, y up the world
  int cells = 1;
  if (sliced && (s.border.left | s.border.right | s.border.top | s.border.bottom) != 0) {
    cells = 3;
    const float ppu = s.pixelsPerUnit;
    // Borders shrink together when the size is smaller than both of them.
    const float bl = s.border.left / ppu, br = s.border.right / ppu;
    const float bb = s.border.bottom / ppu, bt = s.border.top / ppu;
    const float fx = bl + br > extent.x ? extent.x / (bl + br) : 1.0f;
    const float fy = bb + bt > extent.y ? extent.y / (bb + bt) : 1.0f;
    xs[1] = left + bl * fx;
    xs[2] = right - br * fx;
    ys[1] = bottom + bb * fy;
    ys[2] = top - bt * fy;
    us[1] = static_cast<float>(s.border.left) / static_cast<float>(s.rect.w);
    us[2] = 1.0f - static_cast<float>(s.border.right) / static_cast<float>(s.rect.w);
    vs[1] = 1.0f - static_cast<float>(s.border.bottom) / static_cast<float>(s.rect.h);
    vs[2] = static_cast<float>(s.border.top) / static_cast<float>(s.rect.h);
  } else {
    xs[1] = xs[2] = right;
    ys[1] = ys[2] = top;
    us[1] = us[2] = 1;
    vs[1] = vs[2] = 0;
  }
  // Fractions of the sprite's rect to texture coordinates of the whole picture, with flips.
  auto u = [&](float f) {
    if (flipX) f = 1.0f - f;
    return (static_cast<float>(s.rect.x) + f * static_cast<float>(s.rect.w)) / tw;
  };
  auto v = [&](float f) {
    if (flipY) f = 1.0f - f;
    return (static_cast<float>(s.rect.y) + f * static_cast<float>(s.rect.h)) / th;
  };
  const int step = cells == 3 ? 1 : 3;  // with one cell, use columns 0 and 3 only
  for (int row = 0; row < 3; row += step) {
    for (int col = 0; col < 3; col += step) {
      const int c1 = col + step, r1 = row + step;
      if (xs[c1] <= xs[col] || ys[r1] <= ys[row]) continue;
      const Vec3 corners[4] = {toWorld.MultiplyPoint({xs[col], ys[row], 0}), toWorld.MultiplyPoint({xs[c1], ys[row], 0}),
                               toWorld.MultiplyPoint({xs[c1], ys[r1], 0}), toWorld.MultiplyPoint({xs[col], ys[r1], 0})};
      const Vec2 uv[4] = {{u(us[col]), v(vs[row])}, {u(us[c1]), v(vs[row])}, {u(us[c1]), v(vs[r1])}, {u(us[col]), v(vs[r1])}};
      context.AddQuad(corners, uv, color);
    }
  }
}

}  // namespace engine
