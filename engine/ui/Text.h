#pragma once
// A string drawn in its rect from a font's glyph atlas: a changed string is laid out again but only
// glyphs the atlas never held are rasterized. Lines are aligned left, centred or right in the rect;
// the block sits at its top, middle or bottom. Nothing wraps or clips.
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

  const std::string& text() const { return text_; }
  void SetText(std::string_view text);
  /// The font drawn with: set by SetFont, else DejaVu Sans at fontSize pixels. Null without fonts.
  std::shared_ptr<Font> font() const;
  void SetFont(std::shared_ptr<Font> font);
  /// The laid-out string's width and height in canvas units.
  Vec2 preferredSize() const;

  void Submit(const CanvasDrawContext& context) const override;

 private:
  /// Lays the string out again when it or its settings changed; false without a font.
  bool Relayout() const;

  std::string text_;
  std::shared_ptr<Font> customFont_;
  mutable std::shared_ptr<Font> font_;
  mutable TextLayout layout_;
  mutable const Font* laidFont_ = nullptr;
  mutable bool dirty_ = true;
  mutable bool laidBold_ = false;
  mutable TextAlign laidAlignment_ = TextAlign::Center;
  mutable TextAnchor laidAnchor_ = TextAnchor::Middle;
};

}  // namespace engine
