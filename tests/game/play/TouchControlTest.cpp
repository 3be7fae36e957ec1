// The aim sights: the drag rules, where a drag starts, the zone under the sight on every screen
// shape, and the sights' return at the end of a run.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/ResetRegistry.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/platform/Input.h"
#include "engine/ui/EventSystem.h"
#include "game/core/EventManager.h"
#include "game/content/SaveData.h"
#include "game/play/SightControl.h"
#include "game/play/SightDrag.h"
#include "tests/game/play/DisplayFixture.h"

namespace game {
namespace {

using displaytest::SightScreen;

TEST(TouchControl, DragStepFollowsTheFingerWithGainAndSnapsAtTheEnds) {
  struct Case {
    float x, delta;
    SightRange range;
    float expected;
  };
  const Case cases[] = {
      {-200, -10, TouchControl::kRange, -182},      // 10 units right: followed at 1.8
      {-140, -9, TouchControl::kRange, -123.8f},    // the unscaled step stays inside, the gain carries past
      {-123.8f, -1, TouchControl::kRange, -130},    // from beyond the end, a move right snaps to the maximum
      {-123.8f, 1, TouchControl::kRange, -285},     // ... and a move left to the minimum
      {280, -20, TouchControl_1::kRange, 290},      // the right sight at its end
      {150, 5, TouchControl_1::kRange, 141},        // 5 units left
  };
  for (const Case& c : cases)
    EXPECT_NEAR(SightControl::DragStep(c.x, c.delta, c.range), c.expected, 1e-4f) << "from " << c.x << " by " << c.delta;
}

// Drags a finger across the left control's area by `canvasUnits` to the right, one move a frame.
void DragLeft(SightScreen& s, int finger, float startOffset, float canvasUnits) {
  const engine::Vec2 press = s.left->Self->screenCenter() + engine::Vec2{startOffset, 0};
  const float perUnit = s.canvas->scaleFactor();
  engine::Input::InjectPointerDown(finger, press);
  s.driver.Step();
  engine::Input::InjectPointerMove(finger, press + engine::Vec2{canvasUnits * perUnit, 0});
  s.driver.Step();
  engine::Input::InjectPointerUp(finger, press + engine::Vec2{canvasUnits * perUnit, 0});
  s.driver.Step();
}

TEST(TouchControl, ANewDragStartsWhereTheLastOneEndedNotWhereTheFingerLands) {
  SightScreen s;
  engine::EventSystem::SetDragThreshold(0);
  ASSERT_FLOAT_EQ(s.left->SightObj->anchoredPosition().x, -207);
  DragLeft(s, 0, 0, 10);
  EXPECT_NEAR(s.left->SightObj->anchoredPosition().x, -189, 0.01f);
  EXPECT_FALSE(s.left->isTouching);
  // The second finger lands far to the left of the first; only its movement counts.
  DragLeft(s, 1, -120, 5);
  EXPECT_NEAR(s.left->SightObj->anchoredPosition().x, -180, 0.01f);
  EXPECT_NEAR(s.left->initPos.x, -180, 0.01f);
  EXPECT_TRUE(s.left->IsTouch);
}

// The settings' sensitivity scales the drag in proportion to the value they show (sensitivity + 1);
// the lane keys' drags still land on the lanes.
TEST(TouchControl, TheSensitivityScalesTheDragAndLaneDragsStillLand) {
  EXPECT_EQ(SightControl::GainFor(SightControl::kDefaultSensitivity), SightControl::kGain) << "exactly";
  EXPECT_NEAR(SightControl::GainFor(0), 1.8f / 1.3f, 1e-5f);
  EXPECT_NEAR(SightControl::GainFor(1), 1.8f * 2 / 1.3f, 1e-5f);

  SightScreen s;
  engine::EventSystem::SetDragThreshold(0);
  SaveData::Instance().Sensitivity = 1;
  DragLeft(s, 0, 0, 10);
  EXPECT_NEAR(s.left->SightObj->anchoredPosition().x, -207 + 10 * SightControl::GainFor(1), 0.01f);
  for (float x : {-285.0f, -130.0f, -200.0f}) {
    InjectSightDrag(SightSide::Left, x);
    s.driver.Step();
    EXPECT_NEAR(s.left->SightObj->anchoredPosition().x, x, 0.05f) << "a lane drag toward " << x;
  }
}

TEST(TouchControl, TwoFingersDriveTheTwoSightsAtOnce) {
  SightScreen s;
  engine::EventSystem::SetDragThreshold(0);
  const float perUnit = s.canvas->scaleFactor();
  const engine::Vec2 a = s.left->Self->screenCenter(), b = s.right->Self->screenCenter();
  engine::Input::InjectPointerDown(0, a);
  engine::Input::InjectPointerDown(1, b);
  s.driver.Step();
  engine::Input::InjectPointerMove(0, a + engine::Vec2{-20 * perUnit, 0});
  engine::Input::InjectPointerMove(1, b + engine::Vec2{30 * perUnit, 0});
  s.driver.Step();
  EXPECT_TRUE(s.left->isTouching);
  EXPECT_TRUE(s.right->isTouching);
  EXPECT_NEAR(s.left->SightObj->anchoredPosition().x, -243, 0.01f);
  EXPECT_NEAR(s.right->SightObj->anchoredPosition().x, 264, 0.01f);
}

TEST(TouchControl, SightsOnTheLaneEndsPlayTheirLanesAndSightsAtRestPlayNothing) {
  // The note head's collider as the note templates have it: 0.8 wide at note scale 0.8 × CameraMult.
  constexpr float kHeadCollider = 0.8f * 0.8f;
  const float laneCanvasX[4] = {-285, -130, 130, 290};
  const struct {
    int width, height;
  } screens[] = {{1080, 1920}, {1080, 2340}, {1200, 1920}, {720, 1600}};
  for (const auto& screen : screens) {
    SCOPED_TRACE(testing::Message() << screen.width << " x " << screen.height);
    engine::ResetRegistry::ResetAll();
    SightScreen s(screen.width, screen.height);
    const float head = kHeadCollider * CameraSetting::CameraMult;
    for (int lane = 0; lane < 4; ++lane) {
      SightControl* control = lane < 2 ? static_cast<SightControl*>(s.left) : s.right;
      control->SightObj->SetAnchoredPosition({laneCanvasX[lane], 0});
      control->PlaceZone();
      const engine::Vec3 zone = displaytest::Must(control->BoxColliderObj.Get())->transform()->position();
      EXPECT_LT(std::abs(zone.x - s.LaneX(lane)), 0.3f) << "lane " << lane;  // a Perfect
      EXPECT_NEAR(zone.y, s.lanes->Note[0]->transform()->position().y, 0.05f) << "lane " << lane;
    }
    for (SightControl* control : {static_cast<SightControl*>(s.left), static_cast<SightControl*>(s.right)}) {
      control->ResetSight();
      engine::GameObject* zone = displaytest::Must(control->BoxColliderObj.Get());
      const float zoneHalf = displaytest::Must(zone->GetComponent<engine::BoxCollider2D>())->WorldBounds().size().x / 2;
      const float x = zone->transform()->position().x;
      const int first = control == s.left ? 0 : 2;
      for (int lane = first; lane < first + 2; ++lane)
        EXPECT_GT(std::abs(x - s.LaneX(lane)), zoneHalf + head / 2 + 0.02f) << "at rest, lane " << lane;
    }
  }
}

TEST(TouchControl, TheRunsEndPutsBothSightsBackAndAFingerUpClosesThePausePanel) {
  SightScreen s;
  engine::EventSystem::SetDragThreshold(0);
  static int closed = 0;
  closed = 0;
  SightControl::ClosePausePanel = [] {
    ++closed;
    return true;
  };
  DragLeft(s, 0, 0, 30);
  EXPECT_EQ(closed, 1);
  s.right->SightObj->SetAnchoredPosition({290, 0});
  s.left->isTouching = s.right->isTouching = true;
  EventManager<GameSceneEvent, GameDataUI*>::PostNotification(GameSceneEvent::OverGame, nullptr, nullptr);
  EXPECT_FLOAT_EQ(s.left->SightObj->anchoredPosition().x, -207);
  EXPECT_FLOAT_EQ(s.right->SightObj->anchoredPosition().x, 210);
  EXPECT_FALSE(s.left->isTouching);
  EXPECT_FALSE(s.right->isTouching);
  EXPECT_FALSE(s.left->IsTouch);
  // The next drag starts from the start position again.
  EXPECT_FLOAT_EQ(s.left->initPos.x, -207);
}

}  // namespace
}  // namespace game
