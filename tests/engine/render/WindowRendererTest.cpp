/*
 * Opens a square window under SDL's dummy driver and checks where the centred portrait screen lies
 * in it, how window points convert to screen points, and that a frame can be drawn with no camera.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/WindowRenderer.h"

namespace {

// SDL's dummy video driver gives a window without a display.
class WindowRendererTest : public testing::Test {
 protected:
  void SetUp() override {
    // Must come before Create, because SDL picks its video driver when video starts.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    window_ = engine::WindowRenderer::Create("test", 1000, 1000);
    if (window_ == nullptr) GTEST_SKIP() << "no video driver";
  }
  void TearDown() override {
    window_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  std::unique_ptr<engine::WindowRenderer> window_;
};

TEST_F(WindowRendererTest, KeepsThePortraitScreenWithBarsAndMapsWindowPoints) {
  const engine::PixelBox box = window_->content();
  EXPECT_EQ(box.h, 1000);
  EXPECT_EQ(box.w, 563);  // 9:16 of 1000
  // The bars share 1000 - 563 = 437 pixels, and half of that, 218.5, is cut to 218.
  EXPECT_EQ(box.x, 218);
  EXPECT_EQ(box.y, 0);
  EXPECT_EQ(engine::Screen::width(), 563);
  EXPECT_EQ(engine::Screen::height(), 1000);

  const engine::Vec2 centre = window_->WindowToScreen({500, 500});
  EXPECT_NEAR(centre.x, 563 / 2.0f, 1.0f);
  EXPECT_NEAR(centre.y, 500, 1.0f);
  EXPECT_LT(window_->WindowToScreen({100, 10}).x, 0);  // on the left bar

  engine::Renderer::SetTarget(window_.get());
  engine::Renderer::DrawFrame();  // presents without a camera: just the bars and black
  EXPECT_EQ(engine::Renderer::lastFrame().cameras, 0);
}

}  // namespace
