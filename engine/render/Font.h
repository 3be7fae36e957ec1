#pragma once
// A TrueType font at one pixel size with its glyph atlas: glyphs are rasterized once into a shared
// texture (printable ASCII when loaded, others on first use), so drawing a changing score rasterizes
// nothing. Layout turns a UTF-8 string into glyph quads for any renderer to draw.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

struct _TTF_Font;

namespace engine {

enum class TextAlign { Left, Center, Right };
enum class TextAnchor { Top, Middle, Bottom };

/// One glyph of a laid-out string: its box in layout pixels (x right, y down from the layout
/// origin, at the font's pixel size) and its rectangle in the atlas.
struct GlyphQuad {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  PixelRect source;
};

/// A laid-out string, reusable from frame to frame (clear it, keep its capacity).
struct TextLayout {
  std::vector<GlyphQuad> glyphs;
  float width = 0;   ///< widest line, layout pixels
  float height = 0;  ///< all lines, layout pixels
  void Clear() {
    glyphs.clear();
    width = height = 0;
  }
};

class Font {
 public:
  /// Opens a TTF file at a pixel size and rasterizes printable ASCII. Nothing (and a warning) when
  /// the file cannot be opened. Shared: freed with the last pointer.
  static std::shared_ptr<Font> Load(const std::string& file, int pixelSize);
  /// DejaVu Sans (or Bold) from the resource folder's Fonts/, else the system's copy; cached per
  /// style and size until the next engine reset.
  static std::shared_ptr<Font> Default(int pixelSize, bool bold = false);
  /// Forgets the cached default fonts (a class-wide reset).
  static void ResetClassState();

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  int pixelSize() const { return pixelSize_; }
  /// Distance between baselines, pixels.
  int lineHeight() const { return lineHeight_; }
  int ascent() const { return ascent_; }
  /// The atlas all glyph quads refer to.
  const std::shared_ptr<Texture>& atlas() const { return atlas_; }

  /// Lays out `text` (UTF-8, '\n' breaks lines): each line aligned to the origin by `align`, the
  /// block placed by `anchor`. Glyphs not yet in the atlas are rasterized now, once.
  void Layout(std::string_view text, TextAlign align, TextAnchor anchor, TextLayout& out);
  /// Width and height of `text` in layout pixels.
  Vec2 Measure(std::string_view text);

  /// How many times glyphs were rasterized into the atlas (the load counts once).
  int atlasBuilds() const { return atlasBuilds_; }
  /// How many glyphs were rasterized in total.
  int rasterizedGlyphs() const { return rasterized_; }

 private:
  struct Glyph {
    PixelRect source;  ///< empty for blank glyphs (space)
    int offsetX = 0;   ///< left of the bitmap relative to the pen
    int advance = 0;
    bool present = false;
  };

  Font(_TTF_Font* font, int pixelSize);
  const Glyph& GlyphFor(char32_t code);
  bool Rasterize(char32_t code, Glyph& glyph);
  bool Place(int w, int h, PixelRect& where);

  _TTF_Font* font_ = nullptr;
  int pixelSize_ = 0;
  int lineHeight_ = 0;
  int ascent_ = 0;
  int fontHeight_ = 0;
  std::shared_ptr<Texture> atlas_;
  std::array<Glyph, 128> ascii_{};
  std::unordered_map<char32_t, Glyph> others_;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  int atlasBuilds_ = 0;
  int rasterized_ = 0;
  bool building_ = false;
};

}  // namespace engine
