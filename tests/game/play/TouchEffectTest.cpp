// Lane lights: a tap's flash, a hold's light, and one light object per scene.
#include <gtest/gtest.h>

#include "game/play/ButtonEffect.h"
#include "tests/game/play/DisplayFixture.h"

namespace game {
namespace {

TEST(LaneLights, AShortLightFlashesAndALongLightHoldsUntilStopped) {
  displaytest::SightScreen s;
  ButtonEffect* lights = displaytest::Must(ButtonEffect::instance);
  const auto alpha = [&](int light) { return displaytest::Get(lights->Light[static_cast<std::size_t>(light)])->color.a; };
  for (int light = 0; light < 8; ++light) EXPECT_EQ(alpha(light), 0) << light;
  lights->ShortLight(true, 2);
  EXPECT_EQ(alpha(2), 1);
  s.driver.RunFor(ButtonEffect::kShortSeconds + 0.05);
  EXPECT_EQ(alpha(2), 0);
  lights->LongLight(true, 1);
  s.driver.RunFor(1.0);
  EXPECT_GT(alpha(5), 0.3f);
  lights->LongLight(false, 1);
  EXPECT_EQ(alpha(5), 0);
  // A second lane-light object removes itself.
  const engine::Weak<engine::GameObject> other = displaytest::Spawn("Lanes");
  s.driver.Step();
  EXPECT_FALSE(other);
  EXPECT_EQ(ButtonEffect::instance, lights);
}

}  // namespace
}  // namespace game
