/*
 * Starts tweens on a sprite and a camera, steps the engine, and checks the fields partway and at
 * the end.
 */
#include "engine/core/Engine.h"
#include "engine/render/RenderTweens.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

class RenderTweensTest : public rendertest::RenderTest {};

TEST_F(RenderTweensTest, ShortcutsDriveTheirFieldToTheEnd) {
  auto* sprite = MakeSprite("s", rendertest::SolidSprite(4, 4, rendertest::kRed));
  camera_->orthographic = false;
  engine::TweenAlpha(sprite, 0.0f, 0.1f);
  engine::TweenFieldOfView(camera_, 30.0f, 0.1f);
  engine::TweenOrthographicSize(camera_, 6.4f, 0.1f);
  engine::Engine::Step();
  engine::Engine::Step();
  // Two steps must leave the fade unfinished; a tween that jumped to its end would fail here.
  EXPECT_GT(sprite->color.a, 0.0f);
  EXPECT_LT(sprite->color.a, 1.0f);
  for (int i = 0; i < 10; ++i) engine::Engine::Step();
  EXPECT_FLOAT_EQ(sprite->color.a, 0.0f);
  EXPECT_FLOAT_EQ(sprite->color.r, 1.0f);
  EXPECT_FLOAT_EQ(camera_->fieldOfView, 30.0f);
  EXPECT_FLOAT_EQ(camera_->orthographicSize, 6.4f);

  engine::TweenColor(sprite, {0, 0, 1, 1}, 0.1f);
  for (int i = 0; i < 10; ++i) engine::Engine::Step();
  // All four channels are driven: alpha, left at 0 by the fade, is back at 1.
  EXPECT_EQ(sprite->color, (engine::Color{0, 0, 1, 1}));
  EXPECT_EQ(Pixel(100, 100), rendertest::kBlack);  // a blue tint of red is black
}

}  // namespace
