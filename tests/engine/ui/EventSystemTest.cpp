#include <array>

#include "engine/core/Engine.h"
#include "engine/platform/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScriptedPointer.h"
#include "tests/engine/ui/UiFixture.h"

using engine::EventSystem;
using engine::PointerAction;
using engine::PointerInput;
using engine::Vec2;
using uitest::MakeBox;
using uitest::Must;
using uitest::Recorder;

namespace {

/// Takes drags only, like a scroll view around buttons.
class Dragger : public engine::Component,
                public engine::BeginDragHandler,
                public engine::DragHandler,
                public engine::EndDragHandler {
 public:
  std::string kinds;
  void OnBeginDrag(const engine::PointerEvent&) override { kinds += "begin "; }
  void OnDrag(const engine::PointerEvent&) override { kinds += "drag "; }
  void OnEndDrag(const engine::PointerEvent&) override { kinds += "end"; }
};

class EventSystemTest : public testing::Test {
 protected:
  void SetUp() override { canvas_ = uitest::MakeCanvas(); }

  Recorder* Box(const std::string& name, float x, float y, float w, float h) {
    engine::Image* image = MakeBox(canvas_->transform(), name, x, y, w, h);
    return Must(image->gameObject()->AddComponent<Recorder>());
  }

  static void Steps(std::initializer_list<PointerInput> steps) {
    EventSystem::Process(std::span<const PointerInput>(steps.begin(), steps.size()));
  }
  static PointerInput Down(int id, Vec2 p) { return {PointerAction::Down, id, p}; }
  static PointerInput Move(int id, Vec2 p) { return {PointerAction::Move, id, p}; }
  static PointerInput Up(int id, Vec2 p) { return {PointerAction::Up, id, p}; }

  engine::Canvas* canvas_ = nullptr;
};

TEST_F(EventSystemTest, RaycastPicksTheTopmostTargetAndPassesThroughGroupsThatDoNotBlock) {
  engine::Image* back = MakeBox(canvas_->transform(), "back", 0, 0, 500, 500);
  engine::Image* front = MakeBox(canvas_->transform(), "front", 100, 100, 200, 200);
  engine::Image* child = MakeBox(back->transform(), "child", 150, 150, 50, 50);  // under front: drawn before it
  EXPECT_EQ(EventSystem::Raycast({120, 120}), front);
  EXPECT_EQ(EventSystem::Raycast({160, 160}), front);
  EXPECT_EQ(EventSystem::Raycast({50, 50}), back);
  EXPECT_EQ(EventSystem::Raycast({600, 600}), nullptr);

  front->raycastTarget = false;
  EXPECT_EQ(EventSystem::Raycast({160, 160}), child);  // a child is over its parent

  auto* group = Must(child->gameObject()->AddComponent<engine::CanvasGroup>());
  group->blocksRaycasts = false;
  EXPECT_EQ(EventSystem::Raycast({160, 160}), back);
  group->blocksRaycasts = true;
  back->gameObject()->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
  EXPECT_EQ(EventSystem::Raycast({160, 160}), nullptr);  // the parent's group rules the child too
  group->ignoreParentGroups = true;
  EXPECT_EQ(EventSystem::Raycast({160, 160}), child);

  // A canvas of higher sorting order is on top even when made first... or last.
  engine::Canvas* popup = uitest::MakeCanvas("Popup", 5);
  engine::Image* cover = MakeBox(popup->transform(), "cover", 0, 0, 1080, 1920);
  EXPECT_EQ(EventSystem::Raycast({160, 160}), cover);
  popup->sortingOrder = -1;
  EXPECT_EQ(EventSystem::Raycast({160, 160}), child);
}

TEST_F(EventSystemTest, TwoFingersDragTwoObjectsAtOnceEachWithItsOwnEvents) {
  Recorder* left = Box("left", 0, 1000, 500, 500);
  Recorder* right = Box("right", 580, 1000, 500, 500);
  Steps({Down(0, {200, 1200}), Down(1, {800, 1200}),
         Move(0, {230, 1200}),   // past the threshold: finger 0's drag begins
         Move(1, {795, 1200}),   // within it: nothing yet
         Move(1, {780, 1210}),   // now finger 1's drag begins
         Move(0, {250, 1190}), Up(1, {770, 1210}), Move(0, {240, 1190}), Up(0, {240, 1190})});

  EXPECT_EQ(left->Kinds(), "down begin drag drag drag up end");
  EXPECT_EQ(right->Kinds(), "down begin drag drag up end");
  for (const auto& e : left->events) EXPECT_EQ(e.event.pointerId, 0) << e.kind;
  for (const auto& e : right->events) EXPECT_EQ(e.event.pointerId, 1) << e.kind;

  // The drag is reported from the press point, and its first step carries the whole move.
  const auto begin = left->Of("begin");
  EXPECT_EQ(begin[0].position, (Vec2{200, 1200}));
  const auto leftDrags = left->Of("drag");
  const std::array<Vec2, 3> leftDeltas{Vec2{30, 0}, Vec2{20, -10}, Vec2{-10, 0}};
  for (std::size_t i = 0; i < leftDrags.size(); ++i) EXPECT_EQ(leftDrags[i].delta, leftDeltas[i]) << i;
  const auto rightDrags = right->Of("drag");
  EXPECT_EQ(rightDrags[0].delta, (Vec2{-20, 10}));
  EXPECT_EQ(rightDrags[1].delta, (Vec2{-10, 0}));  // the release point differs: one last drag
  EXPECT_EQ(right->Of("end")[0].position, (Vec2{770, 1210}));
  EXPECT_EQ(left->Of("end")[0].pressPosition, (Vec2{200, 1200}));
  EXPECT_EQ(left->Of("click").size(), 0u);  // a drag is no click
}

TEST_F(EventSystemTest, ADragThatLeavesItsObjectStaysWithIt) {
  Recorder* source = Box("source", 0, 0, 300, 300);
  Recorder* other = Box("other", 400, 0, 300, 300);
  Steps({Down(0, {100, 100}), Move(0, {250, 100}), Move(0, {500, 100}), Move(0, {900, 100}), Up(0, {900, 100})});

  EXPECT_EQ(source->Kinds(), "down begin drag drag drag up end");
  EXPECT_EQ(source->Of("drag")[2].delta, (Vec2{400, 0}));
  EXPECT_EQ(source->Of("end")[0].hovered, nullptr);
  // The other box only saw the finger pass over it.
  EXPECT_EQ(other->Kinds(true), "enter exit");
  EXPECT_EQ(EventSystem::DraggedObject(0), nullptr);
}

TEST_F(EventSystemTest, MouseDragAndHoverThroughTheInputPhase) {
  Recorder* box = Box("box", 100, 100, 200, 200);
  constexpr int kMouse = engine::Input::kMousePointerId;
  engine::Input::InjectPointerMove(kMouse, {150, 150});
  engine::Engine::Step();
  EXPECT_EQ(box->Kinds(true), "enter");
  EXPECT_TRUE(EventSystem::IsPointerOverGameObject(kMouse));

  engine::ScriptedPointer::Drag(kMouse, {150, 150}, {400, 180});
  engine::Engine::Step();
  EXPECT_EQ(box->Kinds(true), "enter down exit begin drag up end");
  EXPECT_EQ(box->Of("drag").back().delta, (Vec2{250, 30}));
  for (const auto& e : box->events) EXPECT_EQ(e.event.pointerId, kMouse);
  // The mouse stays where it was let go, off the box.
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject(kMouse));
  EXPECT_EQ(engine::Input::mousePosition(), (Vec2{400, 180}));
}

TEST_F(EventSystemTest, ButtonsClickOnPressAndReleaseUnlessDraggedOrNotInteractable) {
  engine::Image* image = MakeBox(canvas_->transform(), "button", 100, 100, 200, 100);
  auto* button = Must(image->gameObject()->AddComponent<engine::Button>());
  engine::Image* label = MakeBox(image->transform(), "label", 0, 0, 50, 50);  // a child without handlers
  int clicks = 0;
  button->onClick.AddListener([&clicks] { ++clicks; });

  Steps({Down(0, {120, 120}), Up(0, {125, 122})});  // inside the label, a small slip
  EXPECT_EQ(clicks, 1);
  Steps({Down(0, {150, 150}), Up(0, {500, 500})});  // released elsewhere
  EXPECT_EQ(clicks, 1);

  // A drag handler above takes the press once the finger moves far enough.
  auto* scroller = Must(canvas_->gameObject()->AddComponent<Dragger>());
  Steps({Down(0, {150, 150}), Move(0, {150, 175}), Up(0, {150, 150})});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(scroller->kinds, "begin drag drag end");
  scroller->SetEnabled(false);

  auto* group = Must(canvas_->gameObject()->AddComponent<engine::CanvasGroup>());
  group->interactable = false;
  Steps({Down(0, {150, 150}), Up(0, {150, 150})});
  EXPECT_EQ(clicks, 1);
  group->interactable = true;

  // A scripted tap lands on the object's centre through the next frame's input.
  ASSERT_TRUE(engine::ScriptedPointer::Tap(label->gameObject()));
  engine::Engine::Step();
  EXPECT_EQ(clicks, 2);
  label->gameObject()->SetActive(false);
  EXPECT_FALSE(engine::ScriptedPointer::Tap(label->gameObject()));
}

TEST_F(EventSystemTest, AnObjectDestroyedMidDragGetsNoMoreEvents) {
  Recorder* box = Box("box", 0, 0, 300, 300);
  Steps({Down(0, {100, 100}), Move(0, {150, 100})});
  engine::Object::Destroy(box->gameObject());
  Steps({Move(0, {200, 100}), Up(0, {200, 100})});  // must not reach the dead recorder
  EXPECT_EQ(EventSystem::DraggedObject(0), nullptr);
  Recorder* next = Box("next", 0, 0, 300, 300);
  Steps({Down(0, {100, 100}), Up(0, {100, 100})});
  EXPECT_EQ(next->Kinds(), "down up click");
}

}  // namespace
