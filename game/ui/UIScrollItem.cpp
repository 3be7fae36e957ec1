/*
 * Base list entry: init defers to updateItem, which only logs until a subclass overrides it.
 */
#include "game/ui/UIScrollItem.h"

#include "engine/core/Log.h"

namespace game {

void UIScrollItem::init(int index, const SongDataList& /*scrollList*/) { updateItem(index); }

void UIScrollItem::updateItem(int /*index*/) { engine::Log::Info("base updateItem"); }

}  // namespace game
