/*
 * Turns text into positioned quads that point into a glyph atlas filled on demand. Layout decodes
 * the text and asks GlyphFor for each character, which rasterizes it on first use and packs it
 * into the atlas; Load does this ahead of time for printable ASCII. The building_ flag records
 * that new pixels were added, so the texture is marked changed once per load or layout instead of
 * once per glyph.
 */
#include "engine/render/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <utility>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Split as one pixel on each side of a glyph, which keeps neighbours two pixels apart.
constexpr int kPadding = 2;
constexpr int kMaxAtlasSide = 4096;

std::map<std::pair<int, bool>, std::shared_ptr<Font>>& DefaultFonts() {
  static std::map<std::pair<int, bool>, std::shared_ptr<Font>> fonts;
  return fonts;
}

/// Decodes one UTF-8 sequence at `i`, advancing it; malformed input yields U+FFFD.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t code = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    code = lead & 0x07;
  } else {
    return 0xFFFD;
  }
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks the sequence is not consumed, so decoding resumes with it: 0xE2
    // followed by 'A' yields U+FFFD, then 'A'.
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0xFFFD;
    // Each continuation byte adds six bits: 0xC3 0xA9 starts as 3 and becomes (3 << 6) | 0x29 =
    // 0xE9.
    code = (code << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  return code;
}

bool EnsureTtf() {
  if (TTF_WasInit() != 0) return true;
  if (TTF_Init() != 0) {
    Log::Error(std::string("Failed to start the font library: ") + TTF_GetError());
    return false;
  }
  return true;
}

int InitialAtlasSide(int pixelSize) {
  // For size 32 the estimate is 95 * 1024 = 97280 pixels; 256 squared is too small, so the side
  // becomes 512.
  int side = 128;
  // Printable ASCII takes about 95 cells of 0.7 em by 1.2 em.
  while (side < kMaxAtlasSide && side * side < 95 * pixelSize * pixelSize) side *= 2;
  return side;
}

}  // namespace

std::shared_ptr<Font> Font::Load(const std::string& file, int pixelSize) {
  if (pixelSize <= 0 || !EnsureTtf()) return nullptr;
  TTF_Font* opened = TTF_OpenFont(file.c_str(), pixelSize);
  if (opened == nullptr) {
    Log::Warning("Failed to load font: " + file + " (" + TTF_GetError() + ")");
    return nullptr;
  }
  // The Font owns the opened handle from here on, so the early return below closes it through the
  // destructor.
  std::shared_ptr<Font> font(new Font(opened, pixelSize));
  if (font->atlas_ == nullptr) return nullptr;
  font->building_ = false;
  for (char32_t c = 32; c < 127; ++c) font->GlyphFor(c);
  if (font->building_) {
    ++font->atlasBuilds_;
    font->atlas_->MarkChanged();
    font->building_ = false;
  }
  return font;
}

std::shared_ptr<Font> Font::Default(int pixelSize, bool bold) {
  auto& cache = DefaultFonts();
  const auto key = std::make_pair(pixelSize, bold);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  const char* fileName = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
  std::filesystem::path file = std::filesystem::path(VANTU_RESOURCE_DIR) / "Fonts" / fileName;
  if (!std::filesystem::exists(file)) file = std::filesystem::path("/usr/share/fonts/truetype/dejavu") / fileName;
  auto font = Load(file.string(), pixelSize);
  // Only a successful load is cached, so a font that failed is tried again at the next request.
  if (font != nullptr) cache.emplace(key, font);
  return font;
}

Font::Font(TTF_Font* font, int pixelSize) : font_(font), pixelSize_(pixelSize) {
  lineHeight_ = TTF_FontLineSkip(font_);
  ascent_ = TTF_FontAscent(font_);
  fontHeight_ = TTF_FontHeight(font_);
  const int side = InitialAtlasSide(pixelSize);
  atlas_ = Texture::Blank(side, side, "font atlas");
}

Font::~Font() {
  // Once the font library has stopped, its close call is no longer valid, so the handle is left
  // alone.
  if (font_ != nullptr && TTF_WasInit() != 0) TTF_CloseFont(font_);
}

const Font::Glyph& Font::GlyphFor(char32_t code) {
  Glyph* slot = nullptr;
  if (code < ascii_.size()) {
    slot = &ascii_[code];
  } else {
    slot = &others_[code];
  }
  if (!slot->present) {
    if (!Rasterize(code, *slot)) {
      // A character the font lacks is replaced by '?'. The test ends the recursion when '?' itself
      // is missing; its slot is then returned as it stands.
      if (code != U'?') return GlyphFor(U'?');
    }
  }
  return *slot;
}

bool Font::Rasterize(char32_t code, Glyph& glyph) {
  const auto code32 = static_cast<Uint32>(code);
  if (TTF_GlyphIsProvided32(font_, code32) == 0) return false;
  int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
  if (TTF_GlyphMetrics32(font_, code32, &minX, &maxX, &minY, &maxY, &advance) != 0) return false;
  glyph.advance = advance;
  // Only a glyph reaching left of the pen moves its quad: minX of -2 gives -2, minX of 3 gives 0.
  glyph.offsetX = std::min(0, minX);
  // Set before drawing, so a glyph whose bitmap fails or finds no room keeps its advance and is
  // not tried again. Its empty source makes Layout skip the quad.
  glyph.present = true;
  glyph.source = {};
  if (maxX <= minX || maxY <= minY) return true;  // blank, such as a space

  SDL_Surface* bitmap = TTF_RenderGlyph32_Blended(font_, code32, SDL_Color{255, 255, 255, 255});
  if (bitmap == nullptr) return true;
  PixelRect where;
  if (Place(bitmap->w, bitmap->h, where)) {
    SDL_Surface* target = atlas_->surface();
    // Copies colour and alpha unchanged; blending would mix the glyph with the atlas pixels
    // beneath it.
    SDL_SetSurfaceBlendMode(bitmap, SDL_BLENDMODE_NONE);
    SDL_Rect destination{where.x, where.y, where.w, where.h};
    SDL_BlitSurface(bitmap, nullptr, target, &destination);
    glyph.source = where;
    ++rasterized_;
    building_ = true;
  } else {
    Log::Warning("Font atlas is full; a glyph is left out");
  }
  SDL_FreeSurface(bitmap);
  return true;
}

bool Font::Place(int w, int h, PixelRect& where) {
  const int side = atlas_->width();
  if (w + kPadding > side) return false;
  // Glyphs fill shelves from left to right. With a side of 128 and shelfX_ at 120, a glyph 10 wide
  // needs 132, so a new shelf starts below the tallest glyph of this one.
  if (shelfX_ + w + kPadding > side) {
    shelfX_ = 0;
    shelfY_ += shelfHeight_;
    shelfHeight_ = 0;
  }
  // Only the height doubles, so the pixel rectangles of glyphs already placed keep their
  // coordinates.
  while (shelfY_ + h + kPadding > atlas_->height()) {
    if (atlas_->height() * 2 > kMaxAtlasSide || !atlas_->Resize(side, atlas_->height() * 2)) return false;
  }
  where = {shelfX_ + kPadding / 2, shelfY_ + kPadding / 2, w, h};
  shelfX_ += w + kPadding;
  shelfHeight_ = std::max(shelfHeight_, h + kPadding);
  return true;
}

void Font::Layout(std::string_view text, TextAlign align, TextAnchor anchor, TextLayout& out) {
  out.Clear();
  building_ = false;
  std::size_t lineStart = 0;
  float penX = 0;
  float lineTop = 0;
  char32_t previous = 0;
  auto finishLine = [&] {
    const float shift = align == TextAlign::Left ? 0.0f : (align == TextAlign::Center ? -penX / 2 : -penX);
    for (std::size_t g = lineStart; g < out.glyphs.size(); ++g) {
      out.glyphs[g].x0 += shift;
      out.glyphs[g].x1 += shift;
    }
    out.width = std::max(out.width, penX);
  };
  for (std::size_t i = 0; i < text.size();) {
    const char32_t code = NextCodePoint(text, i);
    if (code == U'\n') {
      finishLine();
      lineStart = out.glyphs.size();
      penX = 0;
      lineTop += static_cast<float>(lineHeight_);
      // Prevents kerning between the last character of one line and the first of the next.
      previous = 0;
      continue;
    }
    if (code == U'\r') continue;
    const Glyph& glyph = GlyphFor(code);
    if (previous != 0) {
      penX += static_cast<float>(
          TTF_GetFontKerningSizeGlyphs32(font_, static_cast<Uint32>(previous), static_cast<Uint32>(code)));
    }
    if (glyph.source.w > 0) {
      const float x0 = penX + static_cast<float>(glyph.offsetX);
      out.glyphs.push_back({x0, lineTop, x0 + static_cast<float>(glyph.source.w),
                            lineTop + static_cast<float>(glyph.source.h), glyph.source});
    }
    penX += static_cast<float>(glyph.advance);
    previous = code;
  }
  finishLine();
  // The last line counts its full font height, not the line skip: two lines with skip 20 and
  // height 18 give 38. Empty text still has one line's height.
  out.height = lineTop + static_cast<float>(fontHeight_);
  const float lift = anchor == TextAnchor::Top ? 0.0f : (anchor == TextAnchor::Middle ? -out.height / 2 : -out.height);
  if (lift != 0) {
    for (GlyphQuad& g : out.glyphs) {
      g.y0 += lift;
      g.y1 += lift;
    }
  }
  if (building_) {
    ++atlasBuilds_;
    atlas_->MarkChanged();
    building_ = false;
  }
}

Vec2 Font::Measure(std::string_view text) {
  // The scratch layout is kept per thread and reused. Measuring runs the full layout, so it can
  // also add glyphs to the atlas.
  static thread_local TextLayout scratch;
  Layout(text, TextAlign::Left, TextAnchor::Top, scratch);
  return {scratch.width, scratch.height};
}

// Drops only the cache's references; a font still held elsewhere lives on until its last holder
// lets go.
void Font::ResetClassState() { DefaultFonts().clear(); }

}  // namespace engine
