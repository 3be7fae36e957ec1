/*
 * Tests text from the glyph atlas up to drawn pixels. Font rasterizes glyphs into an atlas and
 * Layout places them as quads around an origin; TextRenderer draws such text in the world. The
 * build and glyph counters show when rasterizing happened, so the tests compare them before and
 * after work that should reuse the atlas.
 */
#include <string>

#include "engine/render/Font.h"
#include "engine/render/TextRenderer.h"
#include "tests/engine/render/RenderFixture.h"

using engine::Font;
using engine::Renderer;
using engine::TextAlign;
using engine::TextAnchor;
using engine::TextLayout;

namespace {

class TextTest : public rendertest::RenderTest {};

TEST_F(TextTest, DefaultFontLoadsAndRasterizesAsciiOnce) {
  auto font = Font::Default(32);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(Font::Default(32), font);  // cached
  EXPECT_EQ(font->atlasBuilds(), 1);
  // Printable ASCII without the space is 94 glyphs.
  EXPECT_GT(font->rasterizedGlyphs(), 90);  // printable ASCII, less the blank space
}

TEST_F(TextTest, AChangingNumberRasterizesNothingNew) {
  auto font = Font::Default(32);
  ASSERT_NE(font, nullptr);
  TextLayout layout;
  // Taken after loading, so the counts below cover only what Layout adds.
  const int builds = font->atlasBuilds();
  const int glyphs = font->rasterizedGlyphs();
  for (int score = 0; score < 2000; score += 7) font->Layout(std::to_string(score), TextAlign::Left, TextAnchor::Top, layout);
  EXPECT_EQ(font->atlasBuilds(), builds);
  EXPECT_EQ(font->rasterizedGlyphs(), glyphs);

  font->Layout("Café ×2", TextAlign::Left, TextAnchor::Top, layout);  // two glyphs beyond ASCII
  // Both new glyphs go in with one rebuild, not one each.
  EXPECT_EQ(font->atlasBuilds(), builds + 1);
  EXPECT_EQ(font->rasterizedGlyphs(), glyphs + 2);
  // The same characters in another order: all are in the atlas by now.
  font->Layout("×2 Café", TextAlign::Left, TextAnchor::Top, layout);
  EXPECT_EQ(font->atlasBuilds(), builds + 1);
}

TEST_F(TextTest, LayoutAlignsLinesAndAnchorsTheBlock) {
  auto font = Font::Default(32);
  ASSERT_NE(font, nullptr);
  TextLayout left, right, centred;
  font->Layout("1234\n1", TextAlign::Left, TextAnchor::Top, left);
  font->Layout("1234\n1", TextAlign::Right, TextAnchor::Bottom, right);
  font->Layout("1234", TextAlign::Center, TextAnchor::Middle, centred);
  // Four digits and one more; the line break makes no glyph.
  ASSERT_EQ(left.glyphs.size(), 5u);
  // Digits share one advance, so the first line is four times the second.
  const float advance = left.glyphs[1].x0 - left.glyphs[0].x0;
  EXPECT_GT(advance, 10.0f);
  EXPECT_NEAR(left.width, 4 * advance, 0.5f);
  EXPECT_GE(left.glyphs[0].x0, 0.0f);
  EXPECT_GT(left.glyphs[4].y0, left.glyphs[0].y0);  // second line lower down
  EXPECT_LE(right.glyphs[3].x1, 0.5f);              // right-aligned: lines end at the origin
  EXPECT_LE(right.glyphs[4].x1, 0.5f);
  EXPECT_LE(right.glyphs[4].y1, 0.5f);              // bottom-anchored: the block ends above the origin
  // Left edge plus right edge is near 0 when the line is centred on the origin.
  EXPECT_NEAR(centred.glyphs.front().x0 + centred.glyphs.back().x1, 0, advance / 2);
  EXPECT_NEAR(centred.glyphs.front().y0 + centred.glyphs.front().y1, 0, 1.0f);
}

TEST_F(TextTest, WorldTextDrawsItsGlyphsInItsColour) {
  auto* object = rendertest::Must(engine::GameObject::Create("label"));
  auto* text = rendertest::Must(object->AddComponent<engine::TextRenderer>());
  text->SetText("888");
  text->size = 0.5f;  // one em is 50 pixels on this screen
  text->color = {0, 1, 0, 1};
  Renderer::DrawFrame();
  int green = 0, other = 0;
  for (int y = 60; y < 140; ++y) {
    for (int x = 40; x < 160; ++x) {
      const engine::Color32 p = Pixel(x, y);
      // Smoothed edges are darker green and count as neither; any red in a lit pixel means the
      // tint failed.
      if (p.g > 200 && p.r == 0 && p.b == 0) ++green;
      else if (!(p == rendertest::kBlack) && p.r != 0) ++other;
    }
  }
  EXPECT_GT(green, 300);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(CoveredInRow(20), 0);  // centred: nothing near the top

  // Read after the first draw; the numbers that follow, 0 to 1073, need only digits.
  const int builds = text->font()->atlasBuilds();
  for (int i = 0; i < 30; ++i) {
    text->SetText(std::to_string(i * 37));
    Renderer::DrawFrame();
  }
  EXPECT_EQ(text->font()->atlasBuilds(), builds);
}

}  // namespace
