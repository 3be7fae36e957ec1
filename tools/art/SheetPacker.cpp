/*
 * Fills shelves from the tallest rectangle down, sorting indices rather than items so that each
 * place keeps its item's position.
 */
#include "tools/art/SheetPacker.h"

#include <algorithm>
#include <numeric>

namespace tools::art {

std::optional<PackResult> PackShelves(const std::vector<PackItem>& items, int maxWidth, int padding) {
  std::vector<std::size_t> order(items.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return items[a].height > items[b].height; });

  PackResult result;
  result.places.resize(items.size());
  int x = padding, y = padding, rowHeight = 0;
  for (std::size_t i : order) {
    const PackItem& item = items[i];
    if (item.width <= 0 || item.height <= 0 || item.width + 2 * padding > maxWidth) return std::nullopt;
    if (x + item.width + padding > maxWidth) {
      // The shelf's first item is its tallest, so rowHeight clears the whole shelf. With maxWidth
      // 100 and padding 2, widths 60 and 40 need two shelves: 64 + 40 + 2 > 100.
      y += rowHeight + padding;
      x = padding;
      rowHeight = 0;
    }
    result.places[i] = {x, y};
    x += item.width + padding;
    rowHeight = std::max(rowHeight, item.height);
    result.width = std::max(result.width, x);
  }
  result.height = items.empty() ? 0 : y + rowHeight + padding;
  return result;
}

}  // namespace tools::art
