#pragma once
// Text in world space, drawn from a font's glyph atlas: changing the text lays it out again but
// rasterizes only glyphs the atlas has never held.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/render/Drawable.h"
#include "engine/render/Font.h"

namespace engine {

class TextRenderer : public Drawable {
 public:
  Color color;
  /// World height of one em (the font's pixel size) before the transform's scale.
  float size = 1;
  TextAlign alignment = TextAlign::Center;
  TextAnchor anchor = TextAnchor::Middle;

  const std::string& text() const { return text_; }
  void SetText(std::string_view text);
  /// The font drawn with; the default is DejaVu Sans at 64 pixels.
  const std::shared_ptr<Font>& font() const;
  void SetFont(std::shared_ptr<Font> font);

  void Draw(DrawContext& context) const override;

 private:
  void Relayout() const;

  std::string text_;
  mutable std::shared_ptr<Font> font_;
  mutable TextLayout layout_;
  mutable bool dirty_ = true;
  mutable TextAlign laidAlignment_ = TextAlign::Center;
  mutable TextAnchor laidAnchor_ = TextAnchor::Middle;
};

}  // namespace engine
