/*
 * Keeps a kind, a top and a column for each item, and shows just the items in view through pooled
 * cells. SetCount fills those tables, sizes the content, pulls the scroll position back into
 * range, makes the pools and ends in Refresh. From then on the scroll listener and LateUpdate both
 * lead to UpdateShown, which searches the tables for the range in view, frees the cells that left
 * it and fills cells for the items that entered. Tops are measured downwards from the content's
 * top, while rects have y up, so ItemRect converts between the two.
 */
#include "engine/ui/RecycledList.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/ScrollRect.h"

namespace engine {

// Whatever is not listed here starts at its default in the copy, so a new layout setting has to be
// added to this list as well.
RecycledList::RecycledList(const RecycledList& other)
    : Component(other), kinds(other.kinds), spacing(other.spacing), paddingTop(other.paddingTop),
      paddingBottom(other.paddingBottom) {}

void RecycledList::Awake() {
  ResolveTemplates();
  // The listener captures this, so OnDestroy has to remove it by the id kept in listener_.
  if (ScrollRect* s = scroll()) listener_ = s->onValueChanged.AddListener([this](Vec2) { UpdateShown(); });
}

// Runs in Awake and again in every SetCount, so a changed path or a template added later is picked
// up. A path that finds nothing clears cellTemplate, and that kind then gets no new cells.
void RecycledList::ResolveTemplates() {
  for (RecycledListKind& kind : kinds) {
    if (!kind.templatePath.empty()) {
      const Transform* t = transform()->Find(kind.templatePath);
      kind.cellTemplate = t != nullptr ? t->gameObject() : nullptr;
      if (t == nullptr)
        Log::Warning("RecycledList on " + gameObject()->name() + ": no cell template at \"" + kind.templatePath + "\"");
    }
    if (GameObject* cell = kind.cellTemplate.Get()) cell->SetActive(false);  // only its copies show
  }
}

void RecycledList::OnDestroy() {
  if (ScrollRect* s = scroll()) s->onValueChanged.RemoveListener(listener_);
}

// Catches changes that raise no scroll event, such as a resized viewport. UpdateShown returns
// early while the range holds.
void RecycledList::LateUpdate() { UpdateShown(); }

ScrollRect* RecycledList::scroll() const { return gameObject()->GetComponent<ScrollRect>(); }

RectTransform* RecycledList::contentRect() const {
  const ScrollRect* s = scroll();
  return s != nullptr ? s->content.Get() : nullptr;
}

// Each axis falls back on its own: a cellSize of (0, 80) with a 300 by 60 template gives 300 by
// 80. A kind out of range gives a zero size.
Vec2 RecycledList::KindSize(int kind) const {
  if (kind < 0 || kind >= static_cast<int>(kinds.size())) return {};
  const RecycledListKind& k = kinds[static_cast<std::size_t>(kind)];
  Vec2 size = k.cellSize;
  const GameObject* cell = k.cellTemplate.Get();
  const RectTransform* rect = cell != nullptr ? cell->GetComponent<RectTransform>() : nullptr;
  if (rect != nullptr) {
    if (size.x <= 0) size.x = rect->rect().width;
    if (size.y <= 0) size.y = rect->rect().height;
  }
  return size;
}

// Walks the items once, carrying the current row's top, height and column. With paddingTop 20,
// three columns, cells 100 high and spacing.y 10, items 0 to 2 get top 20 and columns 0 to 2, and
// item 3 gets top 130 and column 0. A negative count is taken as 0.
void RecycledList::SetCount(int count) {
  ResolveTemplates();
  count_ = std::max(count, 0);
  const auto n = static_cast<std::size_t>(count_);
  kindOfItem_.resize(n);
  itemTop_.resize(n);
  itemColumn_.resize(n);
  float top = paddingTop;
  int previousKind = -1, column = 0;
  float rowHeight = 0;
  for (std::size_t i = 0; i < n; ++i) {
    int kind = kindOf ? kindOf(static_cast<int>(i)) : 0;
    // An unknown kind falls back to 0, so the stored kinds are valid indexes whenever kinds is not
    // empty.
    if (kind < 0 || kind >= static_cast<int>(kinds.size())) kind = 0;
    const int columns = kinds.empty() ? 1 : std::max(kinds[static_cast<std::size_t>(kind)].columns, 1);
    // A change of kind also ends the row, even a half-filled one, so a row holds one kind and has
    // one height.
    if (i > 0 && (kind != previousKind || column + 1 >= columns)) {  // a new row
      top += rowHeight + spacing.y;
      column = 0;
    } else if (i > 0) {
      ++column;
    }
    rowHeight = KindSize(kind).y;
    previousKind = kind;
    kindOfItem_[i] = kind;
    itemTop_[i] = top;
    itemColumn_[i] = column;
  }
  // Here top is still the last row's top, so adding that row's height and the bottom padding
  // closes the content.
  const float height = n == 0 ? paddingTop + paddingBottom : top + rowHeight + paddingBottom;
  if (RectTransform* content = contentRect()) {
    content->SetSize({content->rect().width, height});
    float viewTop = 0, viewHeight = 0;
    ViewSpan(viewTop, viewHeight);
    const float most = std::max(height - viewHeight, 0.0f);
    // A shorter list can leave the view beyond its end. Raising the content by some amount raises
    // viewTop by the same, so with viewTop 500 and most 300 the content moves by -200.
    if (viewTop > most || viewTop < 0)
      content->SetAnchoredPosition(content->anchoredPosition() + Vec2{0, Clamp(viewTop, 0.0f, most) - viewTop});
  }
  MakePools();
  Refresh();
}

// Emptying the shown range makes UpdateShown treat every item in view as new. The refilled_ flag
// covers a list that became empty: its range is again 0 to -1, and without the flag the early
// return would leave the old cells on screen.
void RecycledList::Refresh() {
  for (Cell& cell : cells_) cell.index = -1;
  shownFirst_ = 0;
  shownLast_ = -1;
  refilled_ = true;
  UpdateShown();
}

void RecycledList::ScrollToIndex(int index) {
  RectTransform* content = contentRect();
  if (content == nullptr || count_ == 0) return;
  index = Clamp(index, 0, count_ - 1);
  float viewTop = 0, viewHeight = 0;
  ViewSpan(viewTop, viewHeight);
  const float most = std::max(content->rect().height - viewHeight, 0.0f);
  // Rows near the end cannot reach the top: in a content 1000 high with a view of 300, an item at
  // 950 scrolls to 700.
  const float target = Clamp(itemTop_[static_cast<std::size_t>(index)], 0.0f, most);
  content->SetAnchoredPosition(content->anchoredPosition() + Vec2{0, target - viewTop});
  // A glide still under way would carry the content off the target in the next
  // ScrollRect::LateUpdate.
  if (ScrollRect* s = scroll()) s->StopMovement();
  UpdateShown();
}

// Free cells carry index -1, so the test for index >= 0 keeps a query for -1 from returning one of
// them.
GameObject* RecycledList::CellAt(int index) const {
  for (const Cell& cell : cells_)
    if (cell.index == index && index >= 0) return cell.object.Get();
  return nullptr;
}

Rect RecycledList::ItemRect(int index) const {
  const RectTransform* content = contentRect();
  if (content == nullptr || index < 0 || index >= count_) return {};
  const auto i = static_cast<std::size_t>(index);
  const int kind = kindOfItem_[i];
  const Vec2 size = KindSize(kind);
  const int columns = kinds.empty() ? 1 : std::max(kinds[static_cast<std::size_t>(kind)].columns, 1);
  const Rect area = content->rect();
  // The width of a full row, so a partly filled last row lines up with the rows above. In an area
  // 400 wide, three cells of 100 with spacing 10 take 320; the row starts 40 from the left and
  // column 2 at 260.
  const float rowWidth = size.x * static_cast<float>(columns) + spacing.x * static_cast<float>(columns - 1);
  const float left = area.xMin() + (area.width - rowWidth) * 0.5f +
                     (size.x + spacing.x) * static_cast<float>(itemColumn_[i]);
  const float top = area.yMax() - itemTop_[i];
  return {left, top - size.y, size.x, size.y};
}

// Both values are in the viewport's local space. The top is negative while the content is pulled
// down past its upper edge, and both are 0 without a ScrollRect.
void RecycledList::ViewSpan(float& top, float& height) const {
  top = height = 0;
  const ScrollRect* s = scroll();
  if (s == nullptr) return;
  const Rect view = s->viewBounds(), content = s->contentBounds();
  top = content.yMax() - view.yMax();
  height = view.height;
}

void RecycledList::MakePools() {
  float viewTop = 0, viewHeight = 0;
  ViewSpan(viewTop, viewHeight);
  RectTransform* content = contentRect();
  if (content == nullptr) return;
  for (int kind = 0; kind < static_cast<int>(kinds.size()); ++kind) {
    const bool used = std::find(kindOfItem_.begin(), kindOfItem_.end(), kind) != kindOfItem_.end();
    GameObject* original = kinds[static_cast<std::size_t>(kind)].cellTemplate.Get();
    if (!used || original == nullptr) continue;
    // The floor of 1 keeps the division below valid when a kind has no height.
    const float rowHeight = std::max(KindSize(kind).y + spacing.y, 1.0f);
    // One row more than the view's height needs, as rows can be cut at both ends. A view of 500
    // with cells of 90 and spacing 10 gives ceil(5.1) + 1 = 7 rows.
    const int rows = static_cast<int>(std::ceil((viewHeight + spacing.y) / rowHeight)) + 1;
    const int wanted = rows * std::max(kinds[static_cast<std::size_t>(kind)].columns, 1);
    int have = 0;
    // Cells from earlier calls count, so only the shortfall is made.
    for (const Cell& cell : cells_) have += cell.kind == kind ? 1 : 0;
    for (; have < wanted; ++have) {
      GameObject* copy = Instantiate(original, content->transform());
      if (copy == nullptr) break;
      copy->SetActive(false);
      RectTransform* rect = copy->GetComponent<RectTransform>();
      if (rect == nullptr) rect = copy->AddComponent<RectTransform>();
      cells_.push_back({copy, rect, kind, -1});
    }
  }
}

// Finds a free cell of the kind, preferring one that is still active. UpdateShown switches freed
// cells off only after handing cells out, so a row that just left can be reused without an off and
// on again.
RecycledList::Cell* RecycledList::TakeCell(int kind) {
  Cell* inactive = nullptr;
  for (Cell& cell : cells_) {
    if (cell.kind != kind || cell.index >= 0 || !cell.object) continue;
    if (cell.object.Get()->activeSelf()) return &cell;  // an active one needs no wake-up
    if (inactive == nullptr) inactive = &cell;
  }
  if (inactive != nullptr) return inactive;
  // The view grew past the pool: one more cell.
  GameObject* original = kinds[static_cast<std::size_t>(kind)].cellTemplate.Get();
  RectTransform* content = contentRect();
  if (original == nullptr || content == nullptr) return nullptr;
  GameObject* copy = Instantiate(original, content->transform());
  if (copy == nullptr) return nullptr;
  copy->SetActive(false);
  RectTransform* rect = copy->GetComponent<RectTransform>();
  if (rect == nullptr) rect = copy->AddComponent<RectTransform>();
  cells_.push_back({copy, rect, kind, -1});
  // This points into cells_, so it holds only until the next cell is added.
  return &cells_.back();
}

// Cells go through free, assign, then hide, and the shown range is stored last because the assign
// loop compares against the old one.
void RecycledList::UpdateShown() {
  if (contentRect() == nullptr) return;
  float viewTop = 0, viewHeight = 0;
  ViewSpan(viewTop, viewHeight);
  // Tops grow with the index, and so do bottoms (rows stack), so both ends are binary searches.
  const auto begin = itemTop_.begin();
  // The item before the first whose top is at or below the view's bottom. With tops 0, 100, 200
  // and 300, cells 90 high and a view from 100 to 300, last is 2 and the search below gives first
  // 1.
  const int last = static_cast<int>(std::lower_bound(begin, itemTop_.end(), viewTop + viewHeight) - begin) - 1;
  int first = 0;  // the first item whose bottom is below the view's top
  for (int hi = count_; first < hi;) {
    const int mid = (first + hi) / 2;
    const auto m = static_cast<std::size_t>(mid);
    if (itemTop_[m] + KindSize(kindOfItem_[m]).y <= viewTop) {
      first = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (first == shownFirst_ && last == shownLast_ && !refilled_) return;
  refilled_ = false;
  for (Cell& cell : cells_)
    if (cell.index >= 0 && (cell.index < first || cell.index > last)) cell.index = -1;
  const Rect area = contentRect()->rect();
  const Vec2 anchor{area.center().x, area.yMax()};  // the cells' anchor: the content's top centre
  for (int i = first; i <= last; ++i) {
    if (i >= shownFirst_ && i <= shownLast_) continue;  // kept its cell
    const auto at = static_cast<std::size_t>(i);
    Cell* cell = TakeCell(kindOfItem_[at]);
    if (cell == nullptr) continue;
    cell->index = i;
    GameObject* object = cell->object.Get();
    const Rect r = ItemRect(i);
    RectTransform* rect = cell->rect;
    if (!(rect->anchorMin() == Vec2{0.5f, 1}) || !(rect->anchorMax() == Vec2{0.5f, 1}))
      rect->SetAnchors({0.5f, 1}, {0.5f, 1});
    if (!(rect->sizeDelta() == r.size())) rect->SetSizeDelta(r.size());
    const Vec2 pivot = rect->pivot();
    // With both anchors on one point, sizeDelta is the cell's size and the anchored position is
    // the pivot's distance from that point. A centred cell 80 high with a middle pivot, at the
    // content's very top, gets (0, -40).
    rect->SetAnchoredPosition(Vec2{r.xMin() + pivot.x * r.width, r.yMin() + pivot.y * r.height} - anchor);
    // Switched on before the callback, so onFillCell works on an active object.
    if (!object->activeSelf()) object->SetActive(true);
    if (onFillCell) onFillCell(*object, i);
  }
  for (Cell& cell : cells_) {
    GameObject* object = cell.object.Get();
    if (cell.index < 0 && object != nullptr && object->activeSelf()) object->SetActive(false);
  }
  shownFirst_ = first;
  shownLast_ = last;
}

}  // namespace engine
