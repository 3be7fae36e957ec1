/*
 * Draws a string as one textured quad per glyph, flat in the transform's local plane. Changing the
 * text or font only marks the layout stale; Draw fetches the font, brings the layout up to date,
 * then scales its pixel quads into world space and hands them to the context. The layout and the
 * default font are mutable caches, so const methods can fill them.
 */
#include "engine/render/TextRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/render/DrawContext.h"

namespace engine {
namespace {
constexpr int kDefaultPixelSize = 64;
}  // namespace

void TextRenderer::SetText(std::string_view text) {
  if (text == text_) return;
  text_.assign(text);
  dirty_ = true;
}

const std::shared_ptr<Font>& TextRenderer::font() const {
  if (font_ == nullptr) font_ = Font::Default(kDefaultPixelSize);
  return font_;
}

void TextRenderer::SetFont(std::shared_ptr<Font> font) {
  font_ = std::move(font);
  dirty_ = true;
}

void TextRenderer::Relayout() const {
  // alignment and anchor are public fields with no setter to raise dirty_, so they are compared
  // with the values last laid out.
  if (!dirty_ && laidAlignment_ == alignment && laidAnchor_ == anchor) return;
  if (const auto& f = font()) f->Layout(text_, alignment, anchor, layout_);
  laidAlignment_ = alignment;
  laidAnchor_ = anchor;
  dirty_ = false;
}

void TextRenderer::Draw(DrawContext& context) const {
  if (text_.empty() || color.a <= 0) return;
  const auto& f = font();
  if (f == nullptr) return;
  Relayout();
  if (layout_.glyphs.empty()) return;
  const Mat4 toWorld = transform()->localToWorld();
  Texture* atlas = f->atlas().get();
  if (!context.BeginItem(*this, atlas, toWorld.GetTranslation())) return;
  // With size 1 and a 64-pixel font, unit is 1/64, so a quad 32 layout pixels tall covers half a
  // world unit.
  const float unit = size / static_cast<float>(f->pixelSize());  // world units per layout pixel
  const float tw = static_cast<float>(atlas->width());
  const float th = static_cast<float>(atlas->height());
  for (const GlyphQuad& g : layout_.glyphs) {
    // Layout y runs down; world y up.
    const float x0 = g.x0 * unit, x1 = g.x1 * unit, y0 = -g.y1 * unit, y1 = -g.y0 * unit;
    const Vec3 corners[4] = {toWorld.MultiplyPoint({x0, y0, 0}), toWorld.MultiplyPoint({x1, y0, 0}),
                             toWorld.MultiplyPoint({x1, y1, 0}), toWorld.MultiplyPoint({x0, y1, 0})};
    const float u0 = static_cast<float>(g.source.x) / tw, u1 = static_cast<float>(g.source.x + g.source.w) / tw;
    const float v0 = static_cast<float>(g.source.y) / th, v1 = static_cast<float>(g.source.y + g.source.h) / th;
    // The corners start at the lower left while texture rows run down, so the two lower corners
    // take v1.
    const Vec2 uv[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
    context.AddQuad(corners, uv, color);
  }
}

}  // namespace engine
