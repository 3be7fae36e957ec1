/*
 * Checks the camera's mapping between world points and screen points. Screen x and y are pixels
 * with y growing downwards, and z is the depth in front of the camera, which the way back needs to
 * recover the world point.
 */
#include "engine/render/Screen.h"
#include "tests/engine/render/RenderFixture.h"

using engine::Vec3;

namespace {

class CameraTest : public rendertest::RenderTest {};

void ExpectNear(Vec3 actual, Vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

TEST_F(CameraTest, WorldAndScreenPointsConvertBothWays) {
  struct Case {
    const char* what;
    bool orthographic;
    Vec3 cameraPosition;
    Vec3 world;
    Vec3 screen;
  };
  // 200 x 200 screen, orthographic size 1 (100 px per unit); perspective: 60°, focal 173.205 px.
  const Case cases[] = {
      {"orthographic centre", true, {0, 0, -10}, {0, 0, 0}, {100, 100, 10}},
      {"orthographic up-right", true, {0, 0, -10}, {0.5f, 0.5f, 0}, {150, 50, 10}},
      {"orthographic moved camera", true, {1, -1, -10}, {1, 0, 2}, {100, 0, 12}},
      {"perspective at depth 10", false, {0, 0, -10}, {1, 1, 0}, {117.3205f, 82.6795f, 10}},
      {"perspective at depth 20", false, {0, 0, -10}, {1, 0, 10}, {108.6603f, 100, 20}},
  };
  // For the perspective case at depth 10, one unit covers 173.205 / 10 = 17.3205 px, so (1, 1)
  // lands at x 100 + 17.3205 and y 100 - 17.3205. At depth 20 the offset halves.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    camera_->orthographic = c.orthographic;
    camera_->transform()->localPosition = c.cameraPosition;
    ExpectNear(camera_->WorldToScreenPoint(c.world), c.screen);
    ExpectNear(camera_->ScreenToWorldPoint(c.screen), c.world);
  }
}

TEST_F(CameraTest, ConversionsFollowTheViewportAndTheScreenSize) {
  camera_->rect = {0.5f, 0, 0.5f, 1};  // right half: centre at x 150
  ExpectNear(camera_->WorldToScreenPoint({0, 0, 0}), {150, 100, 10});
  camera_->rect = {};
  engine::Screen::SetSize(1080, 1920);  // what a headless run without a target uses
  camera_->orthographicSize = 6.4f;     // 150 px per unit
  // 1920 / 2 / 6.4 = 150 px per unit around the centre (540, 960): x is 540 + 150 and y is 960 -
  // 150.
  ExpectNear(camera_->WorldToScreenPoint({1, 1, 0}), {690, 810, 10});
}

}  // namespace
