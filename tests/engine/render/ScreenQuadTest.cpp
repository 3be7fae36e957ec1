/*
 * Checks quads given in screen pixels, which the renderer draws after the cameras. A quad reaches
 * a frame either by a direct submission, which is used up by the next DrawFrame, or through a
 * registered source that submits it again for each frame until it is removed.
 */
#include "tests/engine/render/RenderFixture.h"

using engine::Renderer;
using engine::ScreenQuad;
using rendertest::kBlack;
using rendertest::kBlue;
using rendertest::kGreen;
using rendertest::kRed;

namespace {

class ScreenQuadTest : public rendertest::RenderTest {};

// Corners run around the rectangle from (x0, y0), along the x axis first.
ScreenQuad Box(engine::Texture* texture, float x0, float y0, float x1, float y1, int order) {
  ScreenQuad quad;
  quad.texture = texture;
  quad.corners[0] = {x0, y0};
  quad.corners[1] = {x1, y0};
  quad.corners[2] = {x1, y1};
  quad.corners[3] = {x0, y1};
  quad.order = order;
  return quad;
}

TEST_F(ScreenQuadTest, SubmittedQuadsDrawOverTheCamerasByOrderAndClip) {
  MakeSprite("world", rendertest::SolidSprite(200, 200, kRed))->sortingOrder = 1000;
  auto green = rendertest::SolidTexture(4, 4, kGreen);
  ScreenQuad clipped = Box(green.get(), 0, 0, 100, 100, 0);
  clipped.clipped = true;
  clipped.clip = {0, 0, 50, 50};
  ScreenQuad flat = Box(nullptr, 20, 20, 60, 60, -1);  // a flat colour, drawn first
  flat.color = {0, 0, 1, 1};
  // Submitted in the opposite of their drawing order, so only the order field can put blue (-1)
  // under green (0).
  Renderer::SubmitScreenQuad(clipped);
  Renderer::SubmitScreenQuad(flat);
  Renderer::DrawFrame();

  EXPECT_EQ(Pixel(10, 10), kGreen);
  EXPECT_EQ(Pixel(45, 45), kGreen);  // the blue quad is under the green one
  EXPECT_EQ(Pixel(55, 55), kBlue);   // outside the green quad's clip
  EXPECT_EQ(Pixel(80, 80), kRed);    // clipped away: the world shows
  EXPECT_EQ(Pixel(150, 150), kRed);

  // Submissions last one frame.
  Renderer::DrawFrame();
  EXPECT_EQ(Pixel(10, 10), kRed);
}

TEST_F(ScreenQuadTest, ScreenSourcesSubmitEveryFrameUntilRemoved) {
  camera_->backgroundColor = {0, 0, 0, 1};
  // Static, so the lambda can use it without a capture.
  static engine::Texture* texture = nullptr;
  auto blue = rendertest::SolidTexture(2, 2, kBlue);
  texture = blue.get();
  const int id = Renderer::AddScreenSource([] { Renderer::SubmitScreenQuad(Box(texture, 0, 0, 200, 200, 0)); });
  Renderer::DrawFrame();
  EXPECT_EQ(Pixel(100, 100), kBlue);
  Renderer::DrawFrame();
  EXPECT_EQ(Pixel(100, 100), kBlue);
  // Must come before `blue` goes out of scope, as the source hands out its raw pointer.
  Renderer::RemoveScreenSource(id);
  Renderer::DrawFrame();
  EXPECT_EQ(Pixel(100, 100), kBlack);
}

}  // namespace
