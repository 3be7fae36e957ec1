#include <memory>

#include "engine/core/Engine.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectMask.h"
#include "tests/engine/ui/UiFixture.h"

using engine::Color32;
using uitest::MakeBox;
using uitest::Must;

namespace {

constexpr Color32 kRed{255, 0, 0, 255};
constexpr Color32 kBlue{0, 0, 255, 255};
constexpr Color32 kBlack{0, 0, 0, 255};

TEST(RectMaskTest, ChildrenDrawAndTakePointersOnlyInsideEveryMaskAboveThem) {
  // A 108 x 192 screen: the 1080 x 1920 canvas at a tenth.
  auto target = engine::OffscreenRenderer::Create(108, 192);
  ASSERT_NE(target, nullptr);
  engine::Renderer::SetTarget(target.get());
  Must(Must(engine::GameObject::Create("Camera"))->AddComponent<engine::Camera>())->backgroundColor =
      engine::Color::Black();
  engine::Canvas* canvas = uitest::MakeCanvas();

  // Two masks, the second inside the first and overlapping its lower right; each holds a picture
  // covering the whole screen.
  engine::Image* outer = MakeBox(canvas->transform(), "outer", 200, 200, 400, 600);  // pixels 20..60, 20..80
  outer->color = engine::Color::Clear();
  Must(outer->gameObject()->AddComponent<engine::RectMask>());
  engine::Image* red = MakeBox(outer->transform(), "red", -200, -200, 1080, 1920);
  red->color = {1, 0, 0, 1};
  engine::Image* inner = MakeBox(outer->transform(), "inner", 200, 200, 600, 600);  // pixels 40..100, 40..100
  inner->color = engine::Color::Clear();
  Must(inner->gameObject()->AddComponent<engine::RectMask>());
  engine::Image* blue = MakeBox(inner->transform(), "blue", -400, -400, 1080, 1920);
  blue->color = {0, 0, 1, 1};
  engine::Engine::Step();

  struct Case {
    int x, y;
    Color32 shown;
    const engine::Graphic* hit;
  };
  const Case cases[] = {
      {30, 30, kRed, red},       // inside the outer mask only
      {50, 50, kBlue, blue},     // inside both
      {55, 78, kBlue, blue},     // the outer mask's lower edge
      {10, 10, kBlack, nullptr},  // above and left of both
      {70, 50, kBlack, nullptr},  // inside the inner mask, outside the outer
      {50, 90, kBlack, nullptr},  // below the outer mask
      {62, 30, kBlack, nullptr},  // right of the outer mask
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pixel " << c.x << ", " << c.y);
    EXPECT_EQ(target->ReadPixel(c.x, c.y), c.shown);
    EXPECT_EQ(engine::EventSystem::Raycast({c.x + 0.5f, c.y + 0.5f}), c.hit);
  }

  // Switched off, a mask clips nothing.
  outer->gameObject()->GetComponent<engine::RectMask>()->SetEnabled(false);
  engine::Engine::Step();
  EXPECT_EQ(target->ReadPixel(10, 10), kRed);
  EXPECT_EQ(target->ReadPixel(70, 50), kBlue);
  engine::Renderer::SetTarget(nullptr);
}

}  // namespace
