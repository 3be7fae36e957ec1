/*
 * Feeds the shelf packer small hand-made lists and checks the geometry of what it returns. Places
 * are matched to items by index, so the packer must answer in the order it was given, however it
 * arranges the shelves.
 */
#include "tools/art/SheetPacker.h"

#include <gtest/gtest.h>

namespace {

using tools::art::PackItem;
using tools::art::PackShelves;

TEST(SheetPacker, PlacesEveryItemInsideTheWidthWithPaddingBetween) {
  struct Case {
    std::vector<PackItem> items;
    int maxWidth;
    int padding;
  };
  // The last case mixes extremes: 300 and 299 cannot share a row of 320, so wide, tall and tiny
  // items must still find separate places.
  const Case cases[] = {
      {{{128, 128}, {44, 64}, {44, 40}, {128, 128}, {44, 64}, {44, 40}}, 300, 2},
      {{{10, 10}}, 14, 2},                            // exactly fits with its padding
      {{{50, 20}, {50, 30}, {50, 10}, {50, 30}}, 104, 0},  // rows break with no padding
      {{{300, 5}, {1, 300}, {299, 1}, {7, 7}}, 320, 3},
  };
  for (const auto& c : cases) {
    const auto packed = PackShelves(c.items, c.maxWidth, c.padding);
    ASSERT_TRUE(packed.has_value());
    EXPECT_LE(packed->width, c.maxWidth);
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      const auto& a = packed->places[i];
      const auto& ai = c.items[i];
      EXPECT_GE(a.x, c.padding);
      EXPECT_GE(a.y, c.padding);
      EXPECT_LE(a.x + ai.width + c.padding, packed->width);
      EXPECT_LE(a.y + ai.height + c.padding, packed->height);
      for (std::size_t j = i + 1; j < c.items.size(); ++j) {
        const auto& b = packed->places[j];
        const auto& bi = c.items[j];
        // The padding is needed once between neighbours: with padding 2, an item ending at 12 lets
        // the next start at 14.
        const bool apart = a.x + ai.width + c.padding <= b.x || b.x + bi.width + c.padding <= a.x ||
                           a.y + ai.height + c.padding <= b.y || b.y + bi.height + c.padding <= a.y;
        EXPECT_TRUE(apart) << "items " << i << " and " << j;
      }
    }
  }
}

TEST(SheetPacker, RefusesAnItemWiderThanTheSheet) {
  // The second item needs 15 + 1 + 1 = 17 of 16, and one misfit refuses the whole list.
  EXPECT_FALSE(PackShelves({{10, 10}, {15, 4}}, 16, 1).has_value());
  // An item without width is refused too, though it would fit.
  EXPECT_FALSE(PackShelves({{0, 4}}, 16, 1).has_value());
}

}  // namespace
