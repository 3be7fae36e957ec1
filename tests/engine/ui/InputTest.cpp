/*
 * Injects key, touch, mouse and scroll input, then steps the engine and reads back what the game
 * would see. Injected input is queued and shows up at the next step, so each group of checks
 * follows an Engine::Step. Down and up edges and the event lists last for one frame, while held
 * state carries over to later frames.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/platform/Input.h"

using engine::Engine;
using engine::Input;
using engine::TouchPhase;

namespace {

TEST(InputTest, KeysByNameGoDownAreHeldAndComeUpOneFrameEach) {
  EXPECT_FALSE(Input::InjectKeyPress("NoSuchKey"));
  ASSERT_TRUE(Input::InjectKeyDown("F2"));
  ASSERT_TRUE(Input::InjectKeyPress("Escape"));  // down and up within one frame
  Engine::Step();
  // A tap shorter than a frame still reports both edges, although the key no longer counts as
  // held.
  EXPECT_TRUE(Input::GetKeyDown("Escape"));
  EXPECT_TRUE(Input::GetKeyUp("Escape"));
  EXPECT_FALSE(Input::GetKey("Escape"));
  EXPECT_TRUE(Input::GetKeyDown("F2"));
  EXPECT_TRUE(Input::GetKey("F2"));
  EXPECT_FALSE(Input::GetKeyDown("F1"));
  EXPECT_FALSE(Input::GetKeyDown("NoSuchKey"));

  Engine::Step();
  EXPECT_FALSE(Input::GetKeyDown("Escape"));
  EXPECT_FALSE(Input::GetKeyUp("Escape"));
  EXPECT_FALSE(Input::GetKeyDown("F2"));
  EXPECT_TRUE(Input::GetKey("F2"));  // still held

  Input::InjectKeyUp("F2");
  Engine::Step();
  EXPECT_TRUE(Input::GetKeyUp("F2"));
  EXPECT_FALSE(Input::GetKey("F2"));
  // Letters by either case name the same key.
  Input::InjectKeyPress("A");
  Engine::Step();
  EXPECT_TRUE(Input::GetKeyDown("a"));
}

TEST(InputTest, FingersAndTheMouseKeepTheirOwnStateAndStepsComeInOrder) {
  Input::InjectPointerDown(0, {10, 20});
  Input::InjectPointerDown(1, {500, 600});
  Input::InjectPointerMove(0, {15, 20});
  Input::InjectPointerMove(0, {18, 24});
  Input::InjectPointerDown(Input::kMousePointerId, {7, 8});
  Engine::Step();
  // The mouse press is not counted as a touch; it shows up as button 0 instead.
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  // Both moves add up, from 10 through 15 to 18, and the phase stays Began because the finger
  // landed in this frame.
  EXPECT_EQ(Input::GetTouch(0).deltaPosition.x, 8);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_FALSE(Input::GetMouseButtonDown(1));
  ASSERT_EQ(Input::pointerEvents().size(), 5u);
  EXPECT_EQ(Input::pointerEvents()[3].position.y, 24);

  Input::InjectPointerUp(0, {18, 24});
  Input::InjectPointerMove(1, {520, 600});
  Engine::Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);  // seen for the frame it lifted
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButtonDown(0));

  Engine::Step();
  // The lifted finger has left the list, so index 0 now holds finger 1: an index is not a finger
  // id.
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_TRUE(Input::pointerEvents().empty());
}

}  // namespace

namespace {

TEST(InputTest, OnlyInputFromOutsideTheGameIsListedAsSuchInTheOrderItCame) {
  // The flag counts when an event is injected, not when it is processed: it is already off again
  // by the time of the step.
  Input::SetInjectingFromOutside(true);
  Input::InjectKeyDown("J");
  Input::InjectPointerDown(8, {10, 20});
  Input::InjectScroll({0, -1});
  Input::SetInjectingFromOutside(false);
  Input::InjectPointerMove(8, {30, 20});  // what the game injects itself
  Input::SetInjectingFromOutside(true);
  Input::InjectKeyUp("J");
  Input::SetInjectingFromOutside(false);
  Engine::Step();
  const auto events = Input::outsideEvents();
  using Kind = engine::InputEvent::Kind;
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].kind, Kind::KeyDown);
  EXPECT_EQ(Input::KeyName(events[0].key), "J");
  EXPECT_EQ(events[1].kind, Kind::PointerDown);
  EXPECT_EQ(events[1].pointerId, 8);
  EXPECT_FLOAT_EQ(events[1].position.y, 20);
  EXPECT_EQ(events[2].kind, Kind::Scroll);
  // A scroll event carries its scroll amount in position.
  EXPECT_FLOAT_EQ(events[2].position.y, -1);
  EXPECT_EQ(events[3].kind, Kind::KeyUp);
  EXPECT_EQ(Input::pointerEvents().size(), 2u);  // the game's own step still reaches it
  Engine::Step();
  EXPECT_TRUE(Input::outsideEvents().empty());
}

}  // namespace
