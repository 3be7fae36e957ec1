#include "engine/ui/Text.h"

#include <algorithm>

#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Text::SetText(std::string_view text) {
  if (text == text_) return;
  text_ = text;
  dirty_ = true;
}

void Text::SetFont(std::shared_ptr<Font> font) {
  customFont_ = std::move(font);
  dirty_ = true;
}

std::shared_ptr<Font> Text::font() const {
  if (customFont_) return customFont_;
  const int size = std::max(fontSize, 1);
  if (!font_ || font_->pixelSize() != size || laidBold_ != bold) {
    font_ = Font::Default(size, bold);
    laidBold_ = bold;
    dirty_ = true;
  }
  return font_;
}

bool Text::Relayout() const {
  const std::shared_ptr<Font> f = font();
  if (!f) return false;
  if (dirty_ || laidFont_ != f.get() || laidAlignment_ != alignment || laidAnchor_ != verticalAlignment) {
    f->Layout(text_, alignment, verticalAlignment, layout_);
    laidFont_ = f.get();
    laidAlignment_ = alignment;
    laidAnchor_ = verticalAlignment;
    dirty_ = false;
  }
  return true;
}

Vec2 Text::preferredSize() const {
  if (!Relayout()) return {};
  const float k = static_cast<float>(fontSize) / static_cast<float>(laidFont_->pixelSize());
  return {layout_.width * k, layout_.height * k};
}

void Text::Submit(const CanvasDrawContext& context) const {
  Color tint = color;
  tint.a *= context.alpha;
  const RectTransform* rect = rectTransform();
  if (tint.a <= 0 || rect == nullptr || text_.empty() || !Relayout()) return;
  const Font& f = *laidFont_;
  Texture* atlas = f.atlas().get();
  if (atlas == nullptr || atlas->width() <= 0 || atlas->height() <= 0) return;
  const float k = static_cast<float>(fontSize) / static_cast<float>(f.pixelSize());
  const Rect r = rect->rect();
  const Vec2 origin{alignment == TextAlign::Left    ? r.xMin()
                    : alignment == TextAlign::Right ? r.xMax()
                                                    : r.center().x,
                    verticalAlignment == TextAnchor::Top      ? r.yMax()
                    : verticalAlignment == TextAnchor::Bottom ? r.yMin()
                                                              : r.center().y};
  const float tw = static_cast<float>(atlas->width()), th = static_cast<float>(atlas->height());
  for (const GlyphQuad& g : layout_.glyphs) {
    const float x0 = origin.x + g.x0 * k, x1 = origin.x + g.x1 * k;
    const float top = origin.y - g.y0 * k, bottom = origin.y - g.y1 * k;  // layout y grows downward
    ScreenQuad quad;
    quad.texture = atlas;
    quad.corners[0] = context.ToScreen({x0, top});
    quad.corners[1] = context.ToScreen({x1, top});
    quad.corners[2] = context.ToScreen({x1, bottom});
    quad.corners[3] = context.ToScreen({x0, bottom});
    quad.uvMin = {static_cast<float>(g.source.x) / tw, static_cast<float>(g.source.y) / th};
    quad.uvMax = {static_cast<float>(g.source.x + g.source.w) / tw, static_cast<float>(g.source.y + g.source.h) / th};
    quad.color = tint;
    quad.order = context.order;
    context.Submit(quad);
  }
}

}  // namespace engine
