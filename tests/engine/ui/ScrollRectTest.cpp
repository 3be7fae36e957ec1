#include <cmath>

#include "engine/core/Engine.h"
#include "engine/platform/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScriptedPointer.h"
#include "engine/ui/ScrollRect.h"
#include "tests/engine/ui/UiFixture.h"

using engine::Engine;
using engine::Input;
using engine::ScrollMovement;
using engine::ScrollRect;
using engine::Vec2;
using uitest::Must;

namespace {

/// A scroll view over the top 1000 pixels of the screen, its content 3000 units tall and 2000 wide,
/// at its top-left corner.
class ScrollRectTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Canvas* canvas = uitest::MakeCanvas();
    engine::Image* view = uitest::MakeBox(canvas->transform(), "view", 0, 0, 1080, 1000);
    scroll_ = Must(view->gameObject()->AddComponent<ScrollRect>());
    content_ = Must(Must(engine::GameObject::Create("content", view->transform()))->AddComponent<engine::RectTransform>());
    content_->SetAnchors({0, 1}, {0, 1});
    content_->SetPivot({0, 1});
    content_->SetSizeDelta({2000, 3000});
    content_->SetAnchoredPosition({0, 0});
    scroll_->content = content_;
    scroll_->horizontal = false;
  }

  /// Presses at `from`, moves to `to` in `frames` even steps, one a frame, and lifts there.
  static void DragOver(int frames, Vec2 from, Vec2 to) {
    Input::InjectPointerDown(0, from);
    Engine::Step();
    for (int i = 1; i <= frames; ++i) {
      Input::InjectPointerMove(0, from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
      Engine::Step();
    }
    Input::InjectPointerUp(0, to);
    Engine::Step();
  }

  Vec2 At() const { return content_->anchoredPosition(); }

  ScrollRect* scroll_ = nullptr;
  engine::RectTransform* content_ = nullptr;
};

TEST_F(ScrollRectTest, ADragMovesTheContentWithTheFingerAlongTheAllowedAxesOnly) {
  scroll_->inertia = false;
  int changes = 0;
  Vec2 reported;
  scroll_->onValueChanged.AddListener([&](Vec2 v) {
    ++changes;
    reported = v;
  });
  // Up and to the left: the content follows by the whole move, the drag threshold included.
  DragOver(5, {560, 800}, {500, 500});
  EXPECT_EQ(At(), (Vec2{0, 300}));  // vertical only
  EXPECT_GT(changes, 0);
  EXPECT_FLOAT_EQ(reported.y, scroll_->verticalNormalizedPosition());
  EXPECT_FLOAT_EQ(reported.y, 1 - 300.0f / 2000);  // 1 at the top, 0 at the bottom

  scroll_->horizontal = true;
  DragOver(5, {560, 800}, {500, 500});
  EXPECT_EQ(At(), (Vec2{-60, 600}));
  EXPECT_FLOAT_EQ(scroll_->horizontalNormalizedPosition(), 60.0f / 920);
}

TEST_F(ScrollRectTest, ALetGoContentGlidesSlowerAndSlowerUntilItStopsAndAPressStopsIt) {
  DragOver(6, {500, 900}, {500, 600});  // a flick up, 50 pixels a frame, that stops short of the end
  const float released = At().y;
  EXPECT_GT(scroll_->velocity().y, 1000);
  float previousStep = 1e9f, previous = released;
  int frames = 0;
  while (scroll_->velocity().y != 0 && frames < 1000) {
    Engine::Step();
    const float step = At().y - previous;
    EXPECT_GE(step, 0);
    EXPECT_LE(step, previousStep);  // it only ever slows down
    previousStep = step;
    previous = At().y;
    ++frames;
  }
  EXPECT_EQ(scroll_->velocity().y, 0);
  EXPECT_LT(frames, 1000);
  EXPECT_GT(At().y, released + 200);
  EXPECT_LT(At().y, 2000);
  Engine::Step();
  EXPECT_EQ(At().y, previous);  // stopped for good

  scroll_->SetVerticalNormalizedPosition(1);
  DragOver(6, {500, 900}, {500, 600});
  Engine::Step();
  ASSERT_GT(scroll_->velocity().y, 0);
  Input::InjectPointerDown(0, {500, 500});  // a press on the view stops the glide where it is
  Engine::Step();
  EXPECT_EQ(scroll_->velocity().y, 0);
  const float held = At().y;
  Engine::Step();
  EXPECT_EQ(At().y, held);
}

TEST_F(ScrollRectTest, ContentPulledPastAnEdgeGivesLessThanThePullAndSpringsBackOrStopsThere) {
  struct Case {
    const char* name;
    ScrollMovement movement;
    float normalized;  ///< where the drag starts
    float pull;        ///< screen pixels the finger moves down (past the top) or up (past the bottom)
    float edge;        ///< the content's y at that edge
  };
  const Case cases[] = {
      {"elastic top", ScrollMovement::Elastic, 1, 400, 0},
      {"elastic bottom", ScrollMovement::Elastic, 0, -400, 2000},
      {"clamped top", ScrollMovement::Clamped, 1, 400, 0},
      {"clamped bottom", ScrollMovement::Clamped, 0, -400, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scroll_->movementType = c.movement;
    scroll_->SetVerticalNormalizedPosition(c.normalized);
    scroll_->StopMovement();
    ASSERT_FLOAT_EQ(At().y, c.edge);
    Input::InjectPointerDown(0, {500, 500});
    Engine::Step();
    Input::InjectPointerMove(0, {500, 500 + c.pull});
    Engine::Step();
    const float past = std::fabs(At().y - c.edge);
    if (c.movement == ScrollMovement::Elastic) {
      EXPECT_GT(past, 50);
      EXPECT_LT(past, std::fabs(c.pull) * 0.5f);  // the rubber band gives less than the pull
    } else {
      EXPECT_EQ(past, 0);
    }
    Input::InjectPointerUp(0, {500, 500 + c.pull});
    for (int i = 0; i < 60; ++i) Engine::Step();  // a second
    EXPECT_NEAR(At().y, c.edge, 0.001f);
    EXPECT_EQ(scroll_->velocity().y, 0);
  }
}

TEST_F(ScrollRectTest, AButtonInTheContentClicksOnATapButADragFromItScrollsInstead) {
  engine::Image* cell = uitest::MakeBox(content_->transform(), "play", 100, 300, 400, 200);
  auto* button = Must(cell->gameObject()->AddComponent<engine::Button>());
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  engine::ScriptedPointer::Tap(cell->gameObject());
  Engine::Step();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(At().y, 0);

  scroll_->inertia = false;
  DragOver(4, {300, 400}, {300, 200});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(At().y, 200);
}

TEST_F(ScrollRectTest, TheWheelScrollsByNotchesAndStopsAtTheEdges) {
  scroll_->scrollSensitivity = 60;
  Input::InjectPointerMove(Input::kMousePointerId, {500, 500});  // the mouse over the view
  Input::InjectScroll({0, -2});  // towards the user: further down the list
  Engine::Step();
  EXPECT_EQ(At().y, 120);
  Input::InjectScroll({0, 5});
  Engine::Step();
  EXPECT_EQ(At().y, 0);  // not past the top
  Input::InjectPointerMove(Input::kMousePointerId, {500, 1500});  // off the view: nothing
  Input::InjectScroll({0, -2});
  Engine::Step();
  EXPECT_EQ(At().y, 0);
}

}  // namespace
