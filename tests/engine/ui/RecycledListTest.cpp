#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/RecycledList.h"
#include "engine/ui/ScrollRect.h"
#include "tests/engine/ui/UiFixture.h"

using engine::Engine;
using engine::GameObject;
using engine::RecycledList;
using engine::Vec2;
using uitest::MakeBox;
using uitest::Must;

namespace {

/// A list over the top 1000 pixels of the screen. Its content holds two templates: "song" cells
/// 100 high and "promo" rows 250 high, both across the screen.
class RecycledListTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Canvas* canvas = uitest::MakeCanvas();
    engine::Image* view = MakeBox(canvas->transform(), "list", 0, 0, 1080, 1000);
    GameObject* object = view->gameObject();
    scroll_ = Must(object->AddComponent<engine::ScrollRect>());
    scroll_->horizontal = false;
    auto* content = Must(Must(GameObject::Create("content", view->transform()))->AddComponent<engine::RectTransform>());
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 0});
    content->SetAnchoredPosition({0, 0});
    scroll_->content = content;
    MakeBox(content->transform(), "song", 0, 0, 1080, 100);
    MakeBox(content->transform(), "promo", 0, 0, 1080, 250);
    list_ = Must(object->AddComponent<RecycledList>());
    list_->kinds = {{nullptr, "content/song", {}, 1}, {nullptr, "content/promo", {}, 1}};
    list_->spacing = {0, 20};
  }

  /// Lays out `count` items, recording which item each cell was filled for.
  void Start(int count) {
    list_->onFillCell = [this](GameObject& cell, int index) {
      shows_[&cell] = index;
      ++fills_[index];
    };
    list_->SetCount(count);
  }

  /// The screen rectangle (pixels, top-left corner and size) of the cell showing an item.
  engine::Rect ScreenRectOf(int index) const {
    GameObject* cell = list_->CellAt(index);
    if (cell == nullptr) return {};
    const auto* rect = cell->GetComponent<engine::RectTransform>();
    const engine::Rect r = rect->rect();
    const Vec2 topLeft = rect->LocalToScreenPoint({r.xMin(), r.yMax()});
    return {topLeft.x, topLeft.y, r.width, r.height};
  }

  /// Every item from firstShown to lastShown has a cell showing it; the cells of the others are off.
  void ExpectShownCellsMatch() const {
    int active = 0;
    for (int i = list_->firstShown(); i <= list_->lastShown(); ++i) {
      GameObject* cell = list_->CellAt(i);
      ASSERT_NE(cell, nullptr) << "item " << i;
      EXPECT_TRUE(cell->activeSelf());
      EXPECT_EQ(shows_.at(cell), i);
      ++active;
    }
    int on = 0;
    for (const auto& [cell, index] : shows_) on += cell->activeSelf() ? 1 : 0;
    EXPECT_EQ(on, active);
  }

  engine::ScrollRect* scroll_ = nullptr;
  RecycledList* list_ = nullptr;
  std::map<GameObject*, int> shows_;
  std::map<int, int> fills_;
};

TEST_F(RecycledListTest, FillsExactlyTheItemsInViewAndPlacesThemByIndex) {
  Start(1000);
  // Rows every 120 units: items 0 to 8 reach into the 1000 high view (item 8 starts at 960).
  EXPECT_EQ(list_->firstShown(), 0);
  EXPECT_EQ(list_->lastShown(), 8);
  EXPECT_EQ(fills_.size(), 9u);
  for (const auto& [index, times] : fills_) EXPECT_EQ(times, 1) << "item " << index;
  ExpectShownCellsMatch();
  const engine::Rect third = ScreenRectOf(3);
  EXPECT_FLOAT_EQ(third.y, 360);
  EXPECT_FLOAT_EQ(third.height, 100);
  EXPECT_FLOAT_EQ(third.x, 0);
  // The content holds every row: 1000 rows and 999 gaps.
  EXPECT_FLOAT_EQ(scroll_->content->rect().height, 1000 * 100 + 999 * 20);
}

TEST_F(RecycledListTest, ScrollingAThousandItemsReusesThePoolAndEveryItemGetsItsCell) {
  Start(1000);
  const int pool = list_->cellsMade();
  EXPECT_LE(pool, 11);
  engine::RectTransform* content = scroll_->content.Get();
  const float end = content->rect().height - 1000;
  for (float y = 0; y <= end; y = y < end ? std::min(y + 173, end) : end + 1) {  // 173: not a multiple of the row pitch
    content->SetAnchoredPosition({0, y});
    Engine::Step();
    ExpectShownCellsMatch();
    ASSERT_FALSE(HasFailure()) << "at " << y;
    const int first = list_->firstShown();
    EXPECT_NEAR(ScreenRectOf(first).y, static_cast<float>(first) * 120 - y, 0.01f);
  }
  EXPECT_EQ(list_->cellsMade(), pool);
  for (int i = 0; i < 1000; i += 37) EXPECT_GE(fills_[i], 1) << "item " << i << " never shown";
  // Back up to the top, the way a finger goes.
  for (float y = content->anchoredPosition().y; y > 0; y -= 250) {
    content->SetAnchoredPosition({0, y});
    Engine::Step();
  }
  content->SetAnchoredPosition({0, 0});
  Engine::Step();
  ExpectShownCellsMatch();
  EXPECT_EQ(list_->firstShown(), 0);
  EXPECT_EQ(list_->cellsMade(), pool);
}

TEST_F(RecycledListTest, RowsOfKindsAndGridsKeepTheirOwnSizeAndScrollToIndexShowsTheItem) {
  list_->kindOf = [](int i) { return i % 6 == 3 ? 1 : 0; };  // a promotion row after every five songs
  Start(1000);
  struct Case {
    int index;
    float y, height;  ///< screen pixels
    const char* templateName;
  };
  const Case cases[] = {{2, 240, 100, "song"}, {3, 360, 250, "promo"}, {4, 630, 100, "song"}, {9, 1230, 250, "promo"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_FLOAT_EQ(list_->ItemRect(c.index).height, c.height);
    if (c.y + c.height > 1000) continue;  // out of view
    EXPECT_FLOAT_EQ(ScreenRectOf(c.index).y, c.y);
    EXPECT_EQ(list_->CellAt(c.index)->name().rfind(c.templateName, 0), 0u);
  }

  list_->ScrollToIndex(500);
  EXPECT_EQ(list_->firstShown(), 500);
  EXPECT_FLOAT_EQ(ScreenRectOf(500).y, 0);  // at the top of the view
  EXPECT_EQ(shows_.at(list_->CellAt(500)), 500);
  ExpectShownCellsMatch();
  list_->ScrollToIndex(999);  // the last item cannot reach the top: it ends at the bottom
  EXPECT_EQ(list_->lastShown(), 999);
  const engine::Rect last = ScreenRectOf(999);
  EXPECT_NEAR(last.y + last.height, 1000, 0.01f);
}

TEST_F(RecycledListTest, AShorterListWhileScrolledDownComesBackIntoRangeAndHidesTheCellsLeftOver) {
  Start(1000);
  list_->ScrollToIndex(700);
  fills_.clear();
  list_->SetCount(5);  // another tab: five songs
  EXPECT_FLOAT_EQ(scroll_->content->anchoredPosition().y, 0);
  EXPECT_EQ(list_->firstShown(), 0);
  EXPECT_EQ(list_->lastShown(), 4);
  EXPECT_EQ(fills_.size(), 5u);
  ExpectShownCellsMatch();
  list_->SetCount(0);
  EXPECT_EQ(list_->lastShown(), -1);
  ExpectShownCellsMatch();
}

TEST_F(RecycledListTest, AGridKindLaysItsCellsInCentredRows) {
  list_->kinds = {{nullptr, "content/song", {300, 300}, 3}};
  list_->spacing = {30, 30};
  Start(10);
  // Rows of three 300-wide cells with 30 between are 960 wide: 60 from the left edge.
  const engine::Rect fifth = ScreenRectOf(4);  // row 1, column 1
  EXPECT_FLOAT_EQ(fifth.x, 60 + 330);
  EXPECT_FLOAT_EQ(fifth.y, 330);
  EXPECT_FLOAT_EQ(fifth.width, 300);
  EXPECT_EQ(list_->lastShown(), 9);  // four rows: 1290 high, the fourth starts at 990
  EXPECT_FLOAT_EQ(scroll_->content->rect().height, 4 * 300 + 3 * 30);
}

}  // namespace
