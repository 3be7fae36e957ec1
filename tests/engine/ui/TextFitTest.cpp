/*
 * Checks the font size a best-fit text settles on for a given box, with and without wrapping, and
 * that the size is worked out again when the box or the setting changes. Expected sizes are ranges
 * where they depend on the font's metrics, and the laid-out height is compared with the font's own
 * line height.
 */
#include <string>

#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

using uitest::Must;

namespace {

/// A text of size 60 in a 400 x 120 box.
engine::Text* MakeText(const std::string& words, bool wrap) {
  engine::Canvas* canvas = uitest::MakeCanvas();
  auto* object = Must(engine::GameObject::Create("label", canvas->transform()));
  Must(object->AddComponent<engine::RectTransform>())->SetSizeDelta({400, 120});
  auto* text = Must(object->AddComponent<engine::Text>());
  text->fontSize = 60;
  text->minFontSize = 12;
  text->bestFit = true;
  text->wrap = wrap;
  text->SetText(words);
  return text;
}

TEST(TextFitTest, ABestFitTextShrinksUntilItFitsItsBoxAndNeverGrowsPastItsSize) {
  struct Case {
    const char* name;
    const char* words;
    bool wrap;
    int lowest, highest;  ///< the size it may end at
    int lines;            ///< at least this many lines
  };
  const Case cases[] = {
      {"short: keeps its size in a roomy box", "Go", false, 60, 60, 1},
      {"long line: shrinks to the width", "THE MIDNIGHT EXPRESS EXTENDED MIX", false, 12, 30, 1},
      {"long, wrapped: shrinks less and takes lines", "THE MIDNIGHT EXPRESS EXTENDED MIX", true, 20, 59, 2},
      {"too long for the minimum: the minimum", "a very long song name that can never fit in so small a box at all", false,
       12, 12, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Text* text = MakeText(c.words, c.wrap);
    // Skipping leaves the whole test, so the remaining cases and the resizing part below don't run
    // either.
    if (text->font() == nullptr) GTEST_SKIP() << "no font";
    const int size = text->resolvedFontSize();
    EXPECT_GE(size, c.lowest);
    EXPECT_LE(size, c.highest);
    const engine::Vec2 laid = text->preferredSize();
    // At the minimum size the text may overflow, so the fit is required only above it.
    if (size > text->minFontSize) {
      EXPECT_LE(laid.x, 400.01f);
      EXPECT_LE(laid.y, 120.01f);
    }
    // The font's line height belongs to its own pixel size and is scaled here to the size chosen.
    const float line = static_cast<float>(text->font()->lineHeight()) * static_cast<float>(size) /
                       static_cast<float>(text->font()->pixelSize());
    // The margins tell line counts apart: two lines need at least 1.8 line heights, and a single
    // line must stay under 1.9.
    EXPECT_GE(laid.y, line * static_cast<float>(c.lines) * 0.9f);
    if (c.lines == 1) {
      EXPECT_LT(laid.y, line * 1.9f);
    }
  }

  // The fit follows the box: a wider one lets the same text grow back, up to its size only.
  engine::Text* text = MakeText("THE MIDNIGHT EXPRESS EXTENDED MIX", false);
  // This size depends on the font, so it is remembered and compared after the box is back to its
  // first size.
  const int narrow = text->resolvedFontSize();
  text->rectTransform()->SetSizeDelta({4000, 1000});
  EXPECT_EQ(text->resolvedFontSize(), 60);
  text->rectTransform()->SetSizeDelta({400, 120});
  EXPECT_EQ(text->resolvedFontSize(), narrow);
  text->bestFit = false;
  EXPECT_EQ(text->resolvedFontSize(), 60);
}

}  // namespace
