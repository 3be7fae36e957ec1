#include <cmath>

#include "engine/core/ResetRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "tests/engine/ui/UiFixture.h"

using engine::Rect;
using engine::RectTransform;
using engine::Vec2;
using uitest::Must;

namespace {

RectTransform* MakeRect(engine::Transform* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 size,
                        Vec2 anchored) {
  auto* rect = Must(Must(engine::GameObject::Create("rect", parent))->AddComponent<RectTransform>());
  rect->SetAnchors(anchorMin, anchorMax);
  rect->SetPivot(pivot);
  rect->SetSizeDelta(size);
  rect->SetAnchoredPosition(anchored);
  return rect;
}

void ExpectRect(const Rect& actual, const Rect& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.width, expected.width, 1e-3f);
  EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

TEST(RectTransformTest, WorldRectFollowsAnchorsPivotSizeAndAnchoredPosition) {
  engine::Canvas* canvas = uitest::MakeCanvas();  // 1080 x 1920 units, world = pixels with y up
  struct Case {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, size, anchored;
    Rect world;
  };
  const Case cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}, {440, 910, 200, 100}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20}, {10, 20, 100, 50}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-100, -200}, {0, 0}, {50, 100, 980, 1720}},
      {"top-right with pivot at its corner", {1, 1}, {1, 1}, {1, 1}, {300, 100}, {-20, -30}, {760, 1790, 300, 100}},
      {"bottom strip, pivot off centre", {0, 0}, {1, 0}, {0.25f, 0}, {0, 80}, {5, 0}, {5, 0, 1080, 80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RectTransform* rect = MakeRect(canvas->transform(), c.anchorMin, c.anchorMax, c.pivot, c.size, c.anchored);
    ExpectRect(rect->worldRect(), c.world);
    EXPECT_NEAR(rect->anchoredPosition().x, c.anchored.x, 1e-3f);
    EXPECT_NEAR(rect->anchoredPosition().y, c.anchored.y, 1e-3f);
  }

  // A scaled parent scales its children's rects; the child sits at the parent's right-bottom corner.
  RectTransform* parent = MakeRect(canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400}, {});
  parent->transform()->localScale = {0.5f, 0.5f, 1};
  RectTransform* child = MakeRect(parent->transform(), {1, 0}, {1, 0}, {0.5f, 0.5f}, {100, 100}, {});
  ExpectRect(child->worldRect(), {615, 835, 50, 50});
}

TEST(RectTransformTest, ChildrenKeepTheirAnchoredPlaceWhenTheScreenOrAParentChanges) {
  engine::Canvas* canvas = uitest::MakeCanvas();
  RectTransform* top = MakeRect(canvas->transform(), {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {200, 100}, {0, -50});
  RectTransform* bar = MakeRect(canvas->transform(), {0, 0}, {1, 0}, {0.5f, 0}, {-40, 30}, {0, 10});

  // A taller phone: the canvas keeps its width (scale 1) and grows; the top item stays 50 below the top.
  engine::Screen::SetSize(1080, 2340);
  canvas->Refresh();
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.0f);
  ExpectRect(top->worldRect(), {440, 2340 - 150, 200, 100});
  ExpectRect(bar->worldRect(), {20, 10, 1040, 30});

  // A half-size window: everything scales by one half, the layout in canvas units is unchanged.
  engine::Screen::SetSize(540, 960);
  canvas->Refresh();
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
  ExpectRect(top->worldRect(), {220, 960 - 75, 100, 50});
  EXPECT_NEAR(top->anchoredPosition().y, -50, 1e-3f);

  // Matching height on a wide screen: the height ratio sets the scale.
  engine::Screen::SetSize(1080, 960);
  canvas->matchWidthOrHeight = 1;
  canvas->Refresh();
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);

  // Growing a parent moves a child pinned to its right edge and stretches one that spans it.
  engine::Screen::SetSize(1080, 1920);
  canvas->matchWidthOrHeight = 0;
  canvas->Refresh();
  RectTransform* panel = MakeRect(canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {400, 200}, {});
  RectTransform* pinned = MakeRect(panel->transform(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {50, 50}, {-10, 0});
  RectTransform* spanning = MakeRect(panel->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {});
  panel->SetSizeDelta({600, 200});
  ExpectRect(pinned->worldRect(), {540 + 600 - 60, 935, 50, 50});
  ExpectRect(spanning->worldRect(), {540, 860, 600, 200});
  // Moving the Transform directly reads back as a new anchored position.
  pinned->transform()->localPosition.x -= 5;
  EXPECT_NEAR(pinned->anchoredPosition().x, -15, 1e-3f);
}

TEST(RectTransformTest, ScreenPointToLocalPointOnOverlayAndCameraCanvases) {
  engine::Canvas* overlay = uitest::MakeCanvas();
  RectTransform* turned = MakeRect(overlay->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {100, 0});
  turned->transform()->localEulerAngles = {0, 0, 90};
  turned->transform()->localScale = {2, 2, 1};
  Vec2 local;
  // 40 pixels above the rect's pivot (screen y down) is 20 units along its local +x after the turn.
  ASSERT_TRUE(turned->ScreenPointToLocalPoint({640, 920}, local));
  EXPECT_NEAR(local.x, 20, 1e-3f);
  EXPECT_NEAR(local.y, 0, 1e-3f);
  EXPECT_TRUE(turned->ContainsScreenPoint({640, 920}));
  EXPECT_FALSE(turned->ContainsScreenPoint({640 + 150, 960}));  // 75 units along local -y: outside

  // A canvas in front of a perspective camera: screen points land on the same canvas units, and
  // the camera sees each object where the canvas says it is on screen.
  for (bool orthographic : {true, false}) {
    SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
    engine::ResetRegistry::ResetAll();
    auto* cameraObject = Must(engine::GameObject::Create("UICamera"));
    cameraObject->transform()->localPosition = {3, -2, -10};
    auto* camera = Must(cameraObject->AddComponent<engine::Camera>());
    camera->orthographic = orthographic;
    camera->orthographicSize = 9.6f;
    engine::Canvas* canvas = uitest::MakeCanvas();
    canvas->renderMode = engine::CanvasRenderMode::ScreenSpaceCamera;
    canvas->worldCamera = camera;
    canvas->planeDistance = 50;
    canvas->Refresh();
    RectTransform* sight = MakeRect(canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {80, 80}, {-207, 300});
    ASSERT_TRUE(canvas->rectTransform()->ScreenPointToLocalPoint({540 + 120, 960 - 30}, local));
    EXPECT_NEAR(local.x, 120, 1e-2f);
    EXPECT_NEAR(local.y, 30, 1e-2f);
    const engine::Vec3 seen = camera->WorldToScreenPoint(sight->transform()->position());
    EXPECT_NEAR(seen.x, 540 - 207, 1e-2f);
    EXPECT_NEAR(seen.y, 960 - 300, 1e-2f);
    EXPECT_NEAR(sight->screenCenter().x, 540 - 207, 1e-2f);
  }
}

}  // namespace
