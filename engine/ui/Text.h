#pragma once
// A string drawn in its rect from a font's glyph atlas: a changed string is laid out again but only
// glyphs the atlas never held are rasterized. Lines are aligned left, centred or right in the rect;
// the block sits at its top, middle or bottom. Lines can wrap at the rect's width, and a best-fit
// text shrinks its size (never below a minimum, never above fontSize) until it fits the rect; what
// still does not fit overflows.
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/Font.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Text : public Graphic {
 public:
  /// Height of an em in canvas units.
  int fontSize = 36;
  TextAlign alignment = TextAlign::Center;
  TextAnchor verticalAlignment = TextAnchor::Middle;
  /// DejaVu Sans Bold instead of the regular face (when no font was set).
  bool bold = false;
  /// Breaks lines between words so that they fit the rect's width (a longer word stands alone).
  bool wrap = false;
  /// Draws at the largest size from minFontSize to fontSize at which the text fits the rect (its
  /// lines wrapped at that size's width when wrap is on); minFontSize when none does.
  bool bestFit = false;
  int minFontSize = 10;

  /// The size drawn at: fontSize, or less for a best-fit text that would not fit.
  int resolvedFontSize() const;

  const std::string& text() const { return text_; }
  void SetText(std::string_view text);
  /// The font drawn with: set by SetFont, else DejaVu Sans at fontSize pixels. Null without fonts.
  std::shared_ptr<Font> font() const;
  void SetFont(std::shared_ptr<Font> font);
  /// The laid-out string's width and height in canvas units.
  Vec2 preferredSize() const;

  void Submit(const CanvasDrawContext& context) const override;

 private:
  /// Lays the string out again when it, its settings or (wrapped or best fit) its rect's size
  /// changed; false without a font.
  bool Relayout() const;
  /// Lays the string out for drawing at `size` in a box of `box`; true when it fits.
  bool LayOutAt(Font& font, int size, Vec2 box) const;
  /// The string with line breaks put between words where a line would pass `width` layout pixels.
  void Wrap(Font& font, float width) const;

  std::string text_;
  std::shared_ptr<Font> customFont_;
  mutable std::shared_ptr<Font> font_;
  mutable TextLayout layout_;
  mutable const Font* laidFont_ = nullptr;
  mutable bool dirty_ = true;
  mutable bool laidBold_ = false;
  mutable TextAlign laidAlignment_ = TextAlign::Center;
  mutable TextAnchor laidAnchor_ = TextAnchor::Middle;
  mutable bool laidWrap_ = false;
  mutable bool laidBestFit_ = false;
  mutable int laidMinSize_ = 0;
  mutable int laidSize_ = 0;
  mutable Vec2 laidBox_;
  mutable int resolvedSize_ = 0;
  mutable std::string wrapped_;
  mutable std::string line_;
};

}  // namespace engine
