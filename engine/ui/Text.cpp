/*
 * Lays a string out in font pixels, caches the result and draws it scaled to canvas units. Submit
 * and the size getters call Relayout first, which compares the current settings with the laid ones
 * and does the work only when something differs. LayOutAt wraps if asked, fills layout_ and says
 * whether it fits; best fit calls it with several sizes. The cache is mutable because the const
 * getters and Submit refresh it, and resolvedSize_ and layout_ must always belong together.
 */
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
  // Relayout compares fonts by address, and a later font may get the address of a freed one, so
  // the flag is needed too.
  dirty_ = true;
}

std::shared_ptr<Font> Text::font() const {
  if (customFont_) return customFont_;
  const int size = std::max(fontSize, 1);
  // The default font is made for one pixel size and one face, so a change of either fetches
  // another.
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
  const RectTransform* rect = rectTransform();
  const bool sized = wrap || bestFit;
  // The box stays zero for plain text, so resizing its rect causes no new layout.
  const Vec2 box = sized && rect != nullptr ? rect->rect().size() : Vec2{};
  if (dirty_ || laidFont_ != f.get() || laidAlignment_ != alignment || laidAnchor_ != verticalAlignment ||
      laidWrap_ != wrap || laidBestFit_ != bestFit || laidMinSize_ != minFontSize || laidSize_ != fontSize ||
      !(laidBox_ == box)) {
    const int most = std::max(fontSize, 1);
    int size = most;
    // When the full size fits, layout_ already holds it and neither branch runs.
    if (bestFit && !LayOutAt(*f, most, box)) {
      // The fit only gets easier as the size shrinks: the largest size that fits, by halving.
      int lo = std::clamp(minFontSize, 1, most), hi = most - 1;
      // Stays at the minimum if no probe fits. For sizes 10 to 36, 36 has failed, so the first
      // probe is (10 + 35) / 2 = 22; if that fits, the search goes on from 23 to 35.
      size = lo;
      while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (LayOutAt(*f, mid, box)) {
          size = mid;
          lo = mid + 1;
        } else {
          hi = mid - 1;
        }
      }
      // The last probe may have been another size, so layout_ is made again for the chosen one.
      LayOutAt(*f, size, box);
    } else if (!bestFit) {
      LayOutAt(*f, size, box);
    }
    resolvedSize_ = size;
    laidFont_ = f.get();
    laidAlignment_ = alignment;
    laidAnchor_ = verticalAlignment;
    laidWrap_ = wrap;
    laidBestFit_ = bestFit;
    laidMinSize_ = minFontSize;
    laidSize_ = fontSize;
    laidBox_ = box;
    dirty_ = false;
  }
  return true;
}

bool Text::LayOutAt(Font& font, int size, Vec2 box) const {
  // Canvas units per layout pixel: a 36-pixel font drawn at 18 has k = 0.5, so a box 200 wide
  // holds 400 layout pixels.
  const float k = static_cast<float>(size) / static_cast<float>(font.pixelSize());
  if (wrap && box.x > 0) {
    Wrap(font, box.x / k);
    font.Layout(wrapped_, alignment, verticalAlignment, layout_);
  } else {
    font.Layout(text_, alignment, verticalAlignment, layout_);
  }
  constexpr float kSlack = 0.01f;  // canvas units of rounding
  return layout_.width * k <= box.x + kSlack && layout_.height * k <= box.y + kSlack;
}

// Fills each line greedily: a word is added, the line measured, and the word moved down if it is
// too wide. Line breaks already in the text are kept.
void Text::Wrap(Font& font, float width) const {
  wrapped_.clear();
  std::string_view rest = text_;
  while (true) {  // paragraph by paragraph
    const std::size_t end = rest.find('\n');
    std::string_view paragraph = rest.substr(0, end);
    line_.clear();
    while (!paragraph.empty()) {
      const std::size_t space = paragraph.find(' ');
      const std::string_view word = paragraph.substr(0, space);
      paragraph = space == std::string_view::npos ? std::string_view{} : paragraph.substr(space + 1);
      // The first word of a line is taken unmeasured, so one wider than the box still gets a line
      // and the loop moves on.
      if (line_.empty()) {
        line_ = word;
        continue;
      }
      const std::size_t kept = line_.size();
      line_ += ' ';
      line_ += word;
      if (font.Measure(line_).x > width) {  // the word starts the next line
        wrapped_.append(line_, 0, kept);
        wrapped_ += '\n';
        // Drops the kept part and the space after it: for "one two" kept is 3, "one" goes out and
        // erasing 4 characters leaves "two".
        line_.erase(0, kept + 1);
      }
    }
    wrapped_ += line_;
    if (end == std::string_view::npos) break;
    wrapped_ += '\n';
    rest = rest.substr(end + 1);
  }
}

int Text::resolvedFontSize() const {
  Relayout();
  // resolvedSize_ is 0 until a first layout succeeds, as when there is no font.
  return resolvedSize_ > 0 ? resolvedSize_ : std::max(fontSize, 1);
}

Vec2 Text::preferredSize() const {
  if (!Relayout()) return {};
  const float k = static_cast<float>(resolvedSize_) / static_cast<float>(laidFont_->pixelSize());
  return {layout_.width * k, layout_.height * k};
}

void Text::Submit(const CanvasDrawContext& context) const {
  Color tint = color;
  tint.a *= context.alpha;
  const RectTransform* rect = rectTransform();
  // Relayout comes last, after the cheap tests, and must succeed before laidFont_ is used below.
  if (tint.a <= 0 || rect == nullptr || text_.empty() || !Relayout()) return;
  const Font& f = *laidFont_;
  Texture* atlas = f.atlas().get();
  if (atlas == nullptr || atlas->width() <= 0 || atlas->height() <= 0) return;
  const float k = static_cast<float>(resolvedSize_) / static_cast<float>(f.pixelSize());
  const Rect r = rect->rect();
  // Glyph positions are relative to the point the text is aligned to, so right-aligned text starts
  // from the right edge and has its glyphs to the left of it.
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
    // The glyph's source is in atlas pixels; dividing by the atlas size gives texture coordinates
    // from 0 to 1.
    quad.uvMin = {static_cast<float>(g.source.x) / tw, static_cast<float>(g.source.y) / th};
    quad.uvMax = {static_cast<float>(g.source.x + g.source.w) / tw, static_cast<float>(g.source.y + g.source.h) / th};
    quad.color = tint;
    quad.order = context.order;
    context.Submit(quad);
  }
}

}  // namespace engine
