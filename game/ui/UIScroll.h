#pragma once
// A vertical list of rows shown through a few entries: only enough entries for the view plus five
// exist; as the content scrolls, the entry that leaves one end moves to the other and shows the row
// that comes into view there (one entry each way per scroll callback). A component on the object of
// the scroll view; its entries are copies of a template and children of the scroll view's content.
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Weak.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/ui/UIScrollItem.h"

namespace engine {
class PrefabFields;
}

namespace game {

class UIScroll : public engine::Component {
 public:
  /// The entry template; its height is the row height.
  engine::Weak<UIScrollItem> songItem;
  /// The object whose children are the entries, the visible area, and the scroll view.
  engine::Weak<engine::RectTransform> content;
  engine::Weak<engine::RectTransform> viewRect;
  engine::Weak<engine::ScrollRect> scrollRect;
  /// The gap between rows (y) and the margin above the first row (y).
  engine::Vec2 spacing;
  engine::Vec2 viewSpacing;
  int maxItemActive = 0;  ///< entries in use
  int totalCount = 0;     ///< rows of the list
  int topIndex = 0;       ///< the row the first entry shows
  engine::Vec2 contentPosLimit_Top;   ///< (0, row height) once filled
  engine::Vec2 contentPosLimit_Down;  ///< read by nothing

  /// Fills the list with `listCount` rows (the list's size when 0) indexing `scrollList`, from the top.
  virtual void initScroll(const SongDataList& scrollList, int listCount);
  /// Follows the content's position: moves at most one entry from the top to the bottom and one
  /// from the bottom to the top.
  virtual void onScrollDrag();

  /// The row height and the gap between rows.
  float rowHeight() const;
  float rowSpacing() const { return spacing.y; }
  /// Entries made from the template so far.
  int itemsMade() const { return itemsMade_; }

  /// Reads "songItem", "content", "viewRect" and "scrollRect" (paths from this object; the scroll
  /// view on this object and its viewport when not given), "spacing" and "viewSpacing".
  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);

 protected:
  static void ReadFields(UIScroll& scroll, engine::PrefabFields& fields);
  void Awake() override;
  void OnDestroy() override;

  /// The entry of child `index` of the content, made from the template when the content has no
  /// such child yet; activated.
  UIScrollItem* EntryAt(int index);
  /// Puts an entry at (0, y) from the content's top (y below it is negative).
  static void Place(UIScrollItem& entry, float y);
  static float YOf(const engine::Transform& entry);

 private:
  std::string songItemPath_, contentPath_, viewRectPath_, scrollRectPath_;
  int listener_ = 0;
  int itemsMade_ = 0;
};

}  // namespace game
