// Controller rumble on SDL's virtual joysticks: the first game controller takes the request at the
// fixed strength; a joystick that is no game controller, one without motors, an unplugged one and a
// headless run take none.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/platform/Rumble.h"
#include "tests/engine/platform/VirtualPad.h"

namespace {

using vpad::Motors;
using vpad::VirtualPad;

class RumbleTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a real controller is connected: it would take the rumble";
  }
  void TearDown() override { engine::Rumble::ResetClassState(); }
};

TEST_F(RumbleTest, TheFirstGameControllerRumblesAtTheFixedStrength) {
  Motors first, second;
  VirtualPad pad(true, &first), other(true, &second);
  ASSERT_TRUE(pad.attached() && other.attached()) << SDL_GetError();
  ASSERT_TRUE(SDL_IsGameController(0)) << "a virtual game controller gets a mapping";
  EXPECT_TRUE(engine::Rumble::Play(40));
  EXPECT_EQ(engine::Rumble::OpenCount(), 2);
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(first.low, engine::Rumble::kStrength);
  EXPECT_EQ(first.high, engine::Rumble::kStrength);
  EXPECT_EQ(second.calls, 0) << "the first controller only";
  engine::Rumble::Stop();
  EXPECT_EQ(first.low, 0);
  EXPECT_EQ(first.high, 0);

  // Unplugged, the first is let go and the next one takes the rumble.
  pad.Detach();
  EXPECT_TRUE(engine::Rumble::Play(40));
  EXPECT_EQ(engine::Rumble::OpenCount(), 1);
  EXPECT_EQ(second.calls, 1);
  other.Detach();
  EXPECT_FALSE(engine::Rumble::Play(40));
  EXPECT_EQ(engine::Rumble::OpenCount(), 0);
}

TEST_F(RumbleTest, NothingRumblesWithoutAControllerThatCan) {
  Motors motors;
  {
    VirtualPad wheel(false, &motors);
    ASSERT_TRUE(wheel.attached()) << SDL_GetError();
    EXPECT_FALSE(engine::Rumble::Play(40)) << "a joystick that is no game controller";
  }
  {
    VirtualPad silent(true, nullptr);
    ASSERT_TRUE(silent.attached()) << SDL_GetError();
    EXPECT_FALSE(engine::Rumble::Play(40)) << "a controller without motors";
  }
  VirtualPad pad(true, &motors);
  engine::Engine::SetHeadless(true);
  EXPECT_FALSE(engine::Rumble::Play(40)) << "headless";
  engine::Engine::SetHeadless(false);
  EXPECT_EQ(motors.calls, 0);
  EXPECT_TRUE(engine::Rumble::Play(40));
  EXPECT_EQ(motors.calls, 1);
}

}  // namespace
