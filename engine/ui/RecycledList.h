#pragma once
// A long list shown through a few cells. On the object of a ScrollRect, it lays its rows down the
// scroll view's content by index and gives the rows in view cells from a pool made from templates,
// filling a cell through onFillCell when its row comes into view (the content is best anchored to
// the viewport's top with a top pivot). Rows may be of several kinds
// (songs and promotion rows), each with its own template, cell size and cells per row (a grid);
// rows are centred across the content. Once the pools are made, scrolling only moves and refills
// cells: it allocates nothing.
#include <string>
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Weak.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class GameObject;
class ScrollRect;

/// One kind of row: the object its cells are copies of, their size and how many share a row.
struct RecycledListKind {
  Weak<GameObject> cellTemplate;
  /// A path from the list's object to the template ("Viewport/Content/SongCell"); when given it is
  /// looked up in Awake and by SetCount, and wins over cellTemplate. Templates are kept inactive.
  std::string templatePath;
  /// Canvas units; a zero axis takes the template's own.
  Vec2 cellSize;
  int columns = 1;
};

class RecycledList : public Component {
 public:
  std::vector<RecycledListKind> kinds;
  /// Between cells of a row (x) and between rows (y).
  Vec2 spacing;
  float paddingTop = 0;
  float paddingBottom = 0;
  /// The kind of the item at an index (none: every item is of kind 0).
  Callback<int(int)> kindOf;
  /// Fills a cell for the item at an index as it comes into view.
  Callback<void(GameObject& cell, int index)> onFillCell;

  /// Lays out `count` items (the content is sized to hold them), keeping the scroll position
  /// within the new range, and fills the cells in view again.
  void SetCount(int count);
  int count() const { return count_; }
  /// Fills every cell in view again (the items changed).
  void Refresh();
  /// Scrolls so that the item's row is at the top of the view (as near as the range allows).
  void ScrollToIndex(int index);

  /// The cell showing the item, or nullptr when it is out of view.
  GameObject* CellAt(int index) const;
  /// The items with cells, first and last (last < first: none).
  int firstShown() const { return shownFirst_; }
  int lastShown() const { return shownLast_; }
  /// The item's rectangle in the content's local space.
  Rect ItemRect(int index) const;
  /// Cells made from the templates so far.
  int cellsMade() const { return static_cast<int>(cells_.size()); }

  RecycledList() = default;
  /// A copy has the kinds and layout settings, not the callbacks, items or cells.
  RecycledList(const RecycledList& other);

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  struct Cell {
    Weak<GameObject> object;
    RectTransform* rect = nullptr;
    int kind = 0;
    int index = -1;  ///< the item shown; -1: free
  };

  void ResolveTemplates();
  ScrollRect* scroll() const;
  RectTransform* contentRect() const;
  Vec2 KindSize(int kind) const;
  /// Distance from the content's top to the view's top, and the view's height.
  void ViewSpan(float& top, float& height) const;
  /// Enough cells of every kind to cover the view.
  void MakePools();
  Cell* TakeCell(int kind);
  /// Gives the items in view their cells and frees the others.
  void UpdateShown();

  int count_ = 0;
  std::vector<int> kindOfItem_;
  std::vector<float> itemTop_;     ///< from the content's top
  std::vector<int> itemColumn_;
  std::vector<Cell> cells_;
  int shownFirst_ = 0, shownLast_ = -1;
  /// Every cell was freed: the next update puts the cells left over away even if the range holds.
  bool refilled_ = false;
  int listener_ = 0;
};

}  // namespace engine
