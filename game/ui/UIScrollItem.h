#pragma once
// One entry of a recycled list (UIScroll): a cell that shows whichever row of the list it is given,
// and is moved and refilled as the list scrolls.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "game/core/SongData.h"

namespace game {

/// The rows a list is filled with.
using SongDataList = std::vector<std::shared_ptr<SongData>>;

class UIScrollItem : public engine::Component {
 public:
  /// First filling of the entry with the list it indexes; the base shows row `index`.
  virtual void init(int index, const SongDataList& scrollList);
  /// Shows row `index` of the list given to init.
  virtual void updateItem(int index);
};

}  // namespace game
