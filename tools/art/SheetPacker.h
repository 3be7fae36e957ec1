#pragma once
// Packs rectangles into one sheet by shelves: the tallest first, each row filled left to right.
#include <optional>
#include <vector>

namespace tools::art {

struct PackItem {
  int width = 0;
  int height = 0;
};

struct PackPlace {
  int x = 0;
  int y = 0;
};

struct PackResult {
  int width = 0;   ///< sheet width in pixels, at most the requested maximum
  int height = 0;  ///< sheet height in pixels
  std::vector<PackPlace> places;  ///< one per item, in the items' order
};

/// Places every item with `padding` clear pixels around it; nothing when an item is wider than
/// the sheet can be. Equal inputs give equal layouts (ties keep the input order).
std::optional<PackResult> PackShelves(const std::vector<PackItem>& items, int maxWidth, int padding);

}  // namespace tools::art
