/*
 * Fills a scroll view with rows while keeping only a limited set of entry objects. Awake resolves
 * the paths read from the prefab and subscribes to the scroll view; initScroll then sizes the
 * content for the whole list and places the first entries. From there each scroll callback reaches
 * onScrollDrag, which moves entries between the ends. The code depends on the content's first
 * maxItemActive children being in row order, child 0 showing row topIndex, so position, sibling
 * order and topIndex have to change together.
 */
#include "game/ui/UIScroll.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/PrefabFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

namespace game {

engine::Component* UIScroll::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  auto* scroll = object.AddComponent<UIScroll>();
  if (scroll) ReadFields(*scroll, fields);
  return scroll;
}

void UIScroll::ReadFields(UIScroll& scroll, engine::PrefabFields& fields) {
  fields.Read("songItem", scroll.songItemPath_);
  fields.Read("content", scroll.contentPath_);
  fields.Read("viewRect", scroll.viewRectPath_);
  fields.Read("scrollRect", scroll.scrollRectPath_);
  fields.Read("spacing", scroll.spacing);
  fields.Read("viewSpacing", scroll.viewSpacing);
}

void UIScroll::Awake() {
  engine::Transform* root = transform();
  auto find = [&](const std::string& path) -> engine::GameObject* {
    // A path that was not given is silent, since the fallbacks below may supply the object; only a
    // path that leads nowhere is logged.
    if (path.empty()) return nullptr;
    if (engine::Transform* found = root->Find(path)) return found->gameObject();
    engine::Log::Warning("UIScroll of " + gameObject()->name() + ": no object at \"" + path + "\"");
    return nullptr;
  };
  if (engine::GameObject* item = find(songItemPath_)) {
    songItem = item->GetComponent<UIScrollItem>();
    // The template is there to be copied and measured, so it is hidden rather than shown as a row.
    item->SetActive(false);
  }
  if (engine::GameObject* holder = find(contentPath_)) content = holder->GetComponent<engine::RectTransform>();
  if (engine::GameObject* holder = find(scrollRectPath_)) scrollRect = holder->GetComponent<engine::ScrollRect>();
  // The scroll view has to be settled before the next lines, because a missing viewRect or content
  // is taken from it.
  if (!scrollRect) scrollRect = gameObject()->GetComponent<engine::ScrollRect>();
  if (engine::GameObject* holder = find(viewRectPath_)) viewRect = holder->GetComponent<engine::RectTransform>();
  engine::ScrollRect* scroll = scrollRect.Get();
  if (!viewRect && scroll) viewRect = scroll->viewRect();
  if (!content && scroll) content = scroll->content;
  if (scroll) listener_ = scroll->onValueChanged.AddListener([this](engine::Vec2) { onScrollDrag(); });
}

void UIScroll::OnDestroy() {
  // The listener captures this component, so it must not outlive it. The scroll view may already
  // be gone, in which case there is nothing to remove.
  if (engine::ScrollRect* scroll = scrollRect.Get()) scroll->onValueChanged.RemoveListener(listener_);
}

float UIScroll::rowHeight() const {
  const UIScrollItem* item = songItem.Get();
  const auto* rect = item ? item->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
  return rect ? rect->rect().height : 0;
}

// Children left from an earlier fill are reused before copies are made, so filling again adds only
// what is lacking.
UIScrollItem* UIScroll::EntryAt(int index) {
  engine::RectTransform* holder = content.Get();
  if (!holder) return nullptr;
  engine::Transform* parent = holder->transform();
  if (index < parent->childCount()) {
    engine::GameObject* child = parent->GetChild(index)->gameObject();
    child->SetActive(true);
    return child->GetComponent<UIScrollItem>();
  }
  UIScrollItem* made = engine::Instantiate(songItem.Get(), parent);
  if (!made) return nullptr;
  ++itemsMade_;
  if (auto* rect = made->gameObject()->GetComponent<engine::RectTransform>()) {
    // Anchored to the content's top centre with a centred pivot, so the y given to Place runs from
    // the content's top edge to the entry's middle.
    rect->SetAnchors({0.5f, 1}, {0.5f, 1});
    rect->SetPivot({0.5f, 0.5f});
  }
  made->gameObject()->SetActive(true);
  return made;
}

void UIScroll::Place(UIScrollItem& entry, float y) {
  if (auto* rect = entry.gameObject()->GetComponent<engine::RectTransform>()) rect->SetAnchoredPosition({0, y});
}

float UIScroll::YOf(const engine::Transform& entry) {
  const auto* rect = entry.gameObject()->GetComponent<engine::RectTransform>();
  return rect ? rect->anchoredPosition().y : entry.localPosition.y;
}

void UIScroll::initScroll(const SongDataList& scrollList, int listCount) {
  engine::RectTransform* holder = content.Get();
  if (!holder || !songItem) {
    engine::Log::Warning("UIScroll of " + gameObject()->name() + ": no content or entry template to fill");
    return;
  }
  const float h = rowHeight(), s = spacing.y, m = viewSpacing.y;
  // A listCount larger than the list passes row numbers beyond the list's end to the entries,
  // which have to cope with them.
  totalCount = listCount != 0 ? listCount : static_cast<int>(scrollList.size());
  topIndex = 0;
  contentPosLimit_Top = {0, h};
  // One row height more than the rows and gaps need: 20 rows of 100 with gaps of 10 give 2100 +
  // 190 = 2290.
  holder->SetSizeDelta({holder->sizeDelta().x, h * static_cast<float>(totalCount + 1) + s * static_cast<float>(totalCount - 1)});

  const engine::RectTransform* view = viewRect.Get();
  const float visible = view ? view->rect().height : 0;
  // A view 600 high with rows of 100 and gaps of 10 gives ceil(5.45) + 5 = 11 entries. The test
  // keeps a zero row height and gap from dividing by zero.
  const int fit = h + s > 0 ? static_cast<int>(std::ceil(visible / (h + s))) + 5 : 0;
  maxItemActive = std::min(totalCount, fit);
  for (int i = 0; i < maxItemActive; ++i) {
    UIScrollItem* entry = EntryAt(i);
    if (!entry) break;
    entry->init(i, scrollList);
    // The h / 2 reaches the row's middle: with a margin of 20, height 100 and gap 10, row 0 sits
    // at -70 and row 1 at -180.
    Place(*entry, -(m + h * static_cast<float>(i) + s * static_cast<float>(i) + h / 2));
  }
  engine::Transform* parent = holder->transform();
  // Entries left over from a longer fill are hidden but kept behind the used ones for a later
  // fill.
  for (int i = maxItemActive; i < parent->childCount(); ++i) parent->GetChild(i)->gameObject()->SetActive(false);

  // Movement left from the previous list is stopped first, so it does not carry the content away
  // from the top again.
  if (engine::ScrollRect* scroll = scrollRect.Get()) scroll->StopMovement();
  holder->SetAnchoredPosition({holder->anchoredPosition().x, 0});
}

// With rows of 100, gaps of 10, 11 entries and topIndex 0, a position of 120 passes the threshold
// of 105. The first entry then goes below the last and shows row 11, and topIndex becomes 1. Back
// at 90, below the other threshold of 115, it returns to the top with row 0. A long jump needs
// several callbacks to catch up.
void UIScroll::onScrollDrag() {
  engine::RectTransform* holder = content.Get();
  if (!holder || maxItemActive <= 0) return;
  engine::Transform* parent = holder->transform();
  const float h = rowHeight(), s = spacing.y;
  const float y = holder->anchoredPosition().y;
  const int last = maxItemActive - 1;
  if (y > (h + s) * static_cast<float>(topIndex + 1) - s / 2 && topIndex + maxItemActive < totalCount) {
    engine::Transform* first = parent->GetChild(0);
    const float below = YOf(*parent->GetChild(last)) - (h + s);
    ++topIndex;
    // A tween still running on the entry could overwrite the position it is about to get.
    engine::Tween::KillTweensOf(first);
    if (auto* entry = first->gameObject()->GetComponent<UIScrollItem>()) {
      entry->updateItem(maxItemActive + topIndex - 1);
      Place(*entry, below);
    }
    // Index last rather than the very end, because hidden spare entries may follow the ones in
    // use.
    first->SetSiblingIndex(last);
  }
  if (topIndex > 0 && y < s / 2 + (h + s) * static_cast<float>(topIndex)) {
    engine::Transform* lastChild = parent->GetChild(last);
    const float above = YOf(*parent->GetChild(0)) + h + s;
    --topIndex;
    engine::Tween::KillTweensOf(lastChild);
    if (auto* entry = lastChild->gameObject()->GetComponent<UIScrollItem>()) {
      entry->updateItem(topIndex);
      Place(*entry, above);
    }
    lastChild->SetAsFirstSibling();
  }
}

}  // namespace game
