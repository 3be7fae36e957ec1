#include <cmath>

#include "engine/core/Engine.h"
#include "tests/engine/render/RenderFixture.h"

using engine::Color32;
using engine::Renderer;
using engine::SpriteDrawMode;
using rendertest::kBlack;
using rendertest::kBlue;
using rendertest::kGreen;
using rendertest::kRed;
using rendertest::kWhite;
using rendertest::SolidSprite;

namespace {

class SpriteDrawTest : public rendertest::RenderTest {};

TEST_F(SpriteDrawTest, SpriteLandsWhereTheOrthographicCameraPutsItsWorldPosition) {
  // 20 x 20 pixels is 0.2 x 0.2 units; at (0.5, 0.5) its centre is at screen (150, 50).
  auto* sprite = MakeSprite("s", SolidSprite(20, 20, kRed), {0.5f, 0.5f, 0});
  engine::Engine::Step();  // the frame loop draws

  EXPECT_EQ(Pixel(150, 50), kRed);
  EXPECT_EQ(Pixel(141, 41), kRed);
  EXPECT_EQ(Pixel(158, 58), kRed);
  EXPECT_EQ(Pixel(138, 50), kBlack);
  EXPECT_EQ(Pixel(150, 62), kBlack);
  EXPECT_EQ(Pixel(100, 100), kBlack);

  // A pivot at the top-left corner hangs the picture below and right of the position.
  sprite->sprite->pivot = {0, 0};
  sprite->transform()->localPosition = {0, 0, 0};
  Renderer::DrawFrame();
  EXPECT_EQ(Pixel(110, 110), kRed);
  EXPECT_EQ(Pixel(90, 90), kBlack);
  EXPECT_EQ(Renderer::lastFrame().cameras, 1);
  EXPECT_EQ(Renderer::lastFrame().items, 1);
}

TEST_F(SpriteDrawTest, ScaleRotationAndStretchShapeTheQuad) {
  auto* sprite = MakeSprite("s", SolidSprite(20, 20, kRed));
  sprite->transform()->localScale = {3, 1, 1};  // 60 x 20 pixels
  Renderer::DrawFrame();
  EXPECT_EQ(CoveredInRow(100), 60);

  sprite->transform()->localEulerAngles = {0, 0, 90};  // now 20 wide, 60 tall
  Renderer::DrawFrame();
  EXPECT_EQ(CoveredInRow(100), 20);
  EXPECT_EQ(Pixel(100, 75), kRed);
  EXPECT_EQ(Pixel(115, 100), kBlack);

  sprite->transform()->localEulerAngles = {};
  sprite->transform()->localScale = {1, 1, 1};
  sprite->drawMode = SpriteDrawMode::Stretched;
  sprite->size = {1.0f, 0.4f};  // a hold body stretched to 100 x 40 pixels
  Renderer::DrawFrame();
  EXPECT_EQ(CoveredInRow(100), 100);
  EXPECT_EQ(Pixel(100, 81), kRed);
  EXPECT_EQ(Pixel(100, 78), kBlack);
}

TEST_F(SpriteDrawTest, SortingDecidesWhichSpriteCoversTheOther) {
  struct Case {
    const char* what;
    int redLayer, redOrder;
    float redZ;
    int blueLayer, blueOrder;
    float blueZ;
    Color32 expected;
  };
  const Case cases[] = {
      {"higher order on top", 0, 1, 0, 0, 0, 0, kRed},
      {"lower order below", 0, -1, 0, 0, 0, 0, kBlue},
      {"sorting layer beats order", 1, -5, 0, 0, 5, 0, kRed},
      {"equal order: the nearer on top", 0, 0, 2, 0, 0, 1, kBlue},
      {"equal order and depth: the newer on top", 0, 0, 0, 0, 0, 0, kBlue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* red = MakeSprite("red", SolidSprite(40, 40, kRed), {0, 0, c.redZ});
    auto* blue = MakeSprite("blue", SolidSprite(40, 40, kBlue), {0.1f, 0, c.blueZ});
    red->sortingLayer = c.redLayer;
    red->sortingOrder = c.redOrder;
    blue->sortingLayer = c.blueLayer;
    blue->sortingOrder = c.blueOrder;
    Renderer::DrawFrame();
    EXPECT_EQ(Pixel(105, 100), c.expected);
    engine::Object::DestroyImmediate(red->gameObject());
    engine::Object::DestroyImmediate(blue->gameObject());
  }
}

TEST_F(SpriteDrawTest, TintMultipliesAndAlphaBlendsOverWhatIsBehind) {
  auto* back = MakeSprite("back", SolidSprite(100, 100, kBlue));
  auto* front = MakeSprite("front", SolidSprite(40, 40, kWhite));
  front->sortingOrder = 1;
  front->color = {1, 0.5f, 0, 1};
  Renderer::DrawFrame();
  const Color32 tinted = Pixel(100, 100);
  EXPECT_EQ(tinted.r, 255);
  EXPECT_NEAR(tinted.g, 128, 2);
  EXPECT_EQ(tinted.b, 0);

  front->color = {1, 1, 1, 0.25f};
  Renderer::DrawFrame();
  const Color32 blended = Pixel(100, 100);
  EXPECT_NEAR(blended.r, 64, 2);
  EXPECT_NEAR(blended.g, 64, 2);
  EXPECT_NEAR(blended.b, 255, 2);

  front->color.a = 0;  // fully transparent: nothing of it shows
  back->visible = false;
  Renderer::DrawFrame();
  EXPECT_EQ(Pixel(100, 100), kBlack);
}

TEST_F(SpriteDrawTest, TintedSpriteKeepsItsColoursUprightAndTurned) {
  // 40 x 20 pixels: left half white, right half green below blue. Two sprites share the texture,
  // the left one tinted and drawn first, the right one not.
  auto picture = SolidSprite(40, 20, kWhite);
  SDL_Surface* pixels = picture->texture->surface();
  SDL_Rect topRight{20, 0, 20, 10}, bottomRight{20, 10, 20, 10};
  SDL_FillRect(pixels, &topRight, SDL_MapRGBA(pixels->format, 0, 0, 255, 255));
  SDL_FillRect(pixels, &bottomRight, SDL_MapRGBA(pixels->format, 0, 255, 0, 255));
  picture->texture->MarkChanged();
  auto* tinted = MakeSprite("tinted", picture, {-0.5f, 0.5f, 0});
  auto* plain = MakeSprite("plain", picture, {0.5f, 0.5f, 0});
  tinted->color = {1, 0.5f, 0.25f, 1};

  struct Case {
    const char* what;
    float tintedAngle, plainAngle;
    bool flipX;
    int blits;  // quads drawn as rectangles rather than triangles
  };
  const Case cases[] = {
      {"upright", 0, 0, false, 2},
      {"small turn", 5, 5, false, 0},
      {"tinted upright, plain slightly turned", 0, 5, false, 1},
      {"quarter turn", 90, 90, false, 2},
      {"half turn", 180, 180, false, 2},
      {"three quarter turn", 270, 270, false, 2},
      {"mirrored", 0, 0, true, 2},
      {"mirrored quarter turn", 90, 90, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tinted->transform()->localEulerAngles = {0, 0, c.tintedAngle};
    plain->transform()->localEulerAngles = {0, 0, c.plainAngle};
    tinted->flipX = plain->flipX = c.flipX;
    Renderer::DrawFrame();
    EXPECT_EQ(Renderer::lastFrame().blits, c.blits);

    // The picture `(x, y)` pixels from its centre (y up), and where that point lands turned.
    auto picturePixel = [&](float x, float y, bool tint) {
      if (c.flipX) x = -x;
      const Color32 base = x < 0 ? kWhite : (y > 0 ? kBlue : kGreen);
      if (!tint) return base;
      return Color32{base.r, static_cast<std::uint8_t>(base.g == 0 ? 0 : 128),
                     static_cast<std::uint8_t>(base.b == 0 ? 0 : 64), 255};
    };
    auto screenPixel = [&](float centreX, float angle, float x, float y) {
      const float radians = angle * engine::kDegToRad;
      const float sx = x * std::cos(radians) - y * std::sin(radians);
      const float sy = x * std::sin(radians) + y * std::cos(radians);
      return Pixel(static_cast<int>(std::lround(centreX + sx)), static_cast<int>(std::lround(50 - sy)));
    };
    struct Point {
      float x, y;
    };
    for (const Point p : {Point{-12, 4}, Point{-12, -4}, Point{12, 5}, Point{12, -5}}) {
      SCOPED_TRACE(testing::Message() << "at " << p.x << "," << p.y);
      for (const bool tint : {true, false}) {
        const Color32 got = screenPixel(tint ? 50.0f : 150.0f, tint ? c.tintedAngle : c.plainAngle, p.x, p.y);
        const Color32 want = picturePixel(p.x, p.y, tint);
        EXPECT_NEAR(got.r, want.r, 2) << (tint ? "tinted " : "plain ") << testing::PrintToString(got);
        EXPECT_NEAR(got.g, want.g, 2) << (tint ? "tinted " : "plain ") << testing::PrintToString(got);
        EXPECT_NEAR(got.b, want.b, 2) << (tint ? "tinted " : "plain ") << testing::PrintToString(got);
      }
    }
    EXPECT_EQ(screenPixel(50, c.tintedAngle, 0, 14), kBlack);   // past the short side
    EXPECT_EQ(screenPixel(150, c.plainAngle, -24, 0), kBlack);  // past the long side
  }
}

TEST_F(SpriteDrawTest, AScaledSpriteFollowsChangesToItsPixelsAndSize) {
  // Drawn several frames at one size, a scaled sprite is blended from a copy made at that size.
  auto* sprite = MakeSprite("s", SolidSprite(20, 20, kRed));
  sprite->transform()->localScale = {3, 3, 1};  // 60 x 60 pixels
  for (int frame = 0; frame < 3; ++frame) {
    Renderer::DrawFrame();
    EXPECT_EQ(Pixel(100, 100), kRed);
    EXPECT_EQ(CoveredInRow(100), 60);
  }
  SDL_Surface* pixels = sprite->sprite->texture->surface();
  SDL_FillRect(pixels, nullptr, SDL_MapRGBA(pixels->format, 0, 0, 255, 255));
  sprite->sprite->texture->MarkChanged();
  Renderer::DrawFrame();
  EXPECT_EQ(Pixel(100, 100), kBlue);
  sprite->transform()->localScale = {2, 2, 1};
  for (int frame = 0; frame < 2; ++frame) {
    Renderer::DrawFrame();
    EXPECT_EQ(Pixel(100, 100), kBlue);
    EXPECT_EQ(CoveredInRow(100), 40);
  }
}

TEST_F(SpriteDrawTest, DisabledInactiveAndDestroyedSpritesDrawNothing) {
  auto* sprite = MakeSprite("s", SolidSprite(40, 40, kRed));
  sprite->SetEnabled(false);
  Renderer::DrawFrame();
  EXPECT_EQ(Pixel(100, 100), kBlack);
  sprite->SetEnabled(true);
  sprite->gameObject()->SetActive(false);
  Renderer::DrawFrame();
  EXPECT_EQ(Pixel(100, 100), kBlack);
  sprite->gameObject()->SetActive(true);
  engine::Object::Destroy(sprite->gameObject());  // freed at the end of the frame, dead at once
  Renderer::DrawFrame();
  EXPECT_EQ(Pixel(100, 100), kBlack);
  engine::Engine::Step();
  EXPECT_EQ(Pixel(100, 100), kBlack);
}

TEST_F(SpriteDrawTest, FlipMirrorsThePicture) {
  // Left half red, right half green.
  auto sprite = SolidSprite(40, 20, kRed);
  SDL_Surface* pixels = sprite->texture->surface();
  SDL_Rect right{20, 0, 20, 20};
  SDL_FillRect(pixels, &right, SDL_MapRGBA(pixels->format, 0, 255, 0, 255));
  sprite->texture->MarkChanged();
  auto* renderer = MakeSprite("s", sprite);
  Renderer::DrawFrame();
  EXPECT_EQ(Pixel(85, 100), kRed);
  EXPECT_EQ(Pixel(115, 100), kGreen);
  renderer->flipX = true;
  Renderer::DrawFrame();
  EXPECT_EQ(Pixel(85, 100), kGreen);
  EXPECT_EQ(Pixel(115, 100), kRed);
}

TEST_F(SpriteDrawTest, SlicedSpriteKeepsItsBordersAtTheirSize) {
  // 20 x 20 green with a 4-pixel red frame; sliced to 1.2 x 0.6 units (120 x 60 pixels).
  auto sprite = SolidSprite(20, 20, kRed);
  SDL_Surface* pixels = sprite->texture->surface();
  SDL_Rect inner{4, 4, 12, 12};
  SDL_FillRect(pixels, &inner, SDL_MapRGBA(pixels->format, 0, 255, 0, 255));
  sprite->border = {4, 4, 4, 4};
  auto* renderer = MakeSprite("s", sprite);
  renderer->drawMode = SpriteDrawMode::Sliced;
  renderer->size = {1.2f, 0.6f};
  Renderer::DrawFrame();
  // Quad spans x 40..160, y 70..130; the frame stays 4 pixels wide.
  EXPECT_EQ(Pixel(41, 100), kRed);
  EXPECT_EQ(Pixel(46, 100), kGreen);
  EXPECT_EQ(Pixel(158, 100), kRed);
  EXPECT_EQ(Pixel(153, 100), kGreen);
  EXPECT_EQ(Pixel(100, 71), kRed);
  EXPECT_EQ(Pixel(100, 76), kGreen);
  EXPECT_EQ(CoveredInRow(100), 120);
}

TEST_F(SpriteDrawTest, PerspectiveCameraShrinksObjectsWithTheirDepth) {
  camera_->orthographic = false;
  camera_->fieldOfView = 60;
  // Focal length: 100 / tan(30°) ≈ 173.2 pixels; a 1-unit sprite at depth d is 173.2 / d wide.
  auto* sprite = MakeSprite("s", SolidSprite(100, 100, kRed), {0, 0, 0});
  struct Case {
    float z;
    int width;
  };
  for (const Case c : {Case{0, 17}, Case{10, 9}, Case{-5, 35}}) {
    SCOPED_TRACE(c.z);
    sprite->transform()->localPosition = {0, 0, c.z};
    Renderer::DrawFrame();
    EXPECT_NEAR(CoveredInRow(100), c.width, 1);
  }
  // Behind the near plane: not drawn.
  sprite->transform()->localPosition = {0, 0, -10};
  Renderer::DrawFrame();
  EXPECT_EQ(CoveredInRow(100), 0);
}

TEST_F(SpriteDrawTest, CamerasDrawByDepthWithinTheirViewportAndLayers) {
  MakeSprite("world", SolidSprite(200, 200, kRed));
  auto* ui = MakeSprite("ui", SolidSprite(40, 40, kBlue));
  ui->layer = engine::RenderLayer::UI;
  camera_->cullingMask = engine::RenderLayer::Bit(engine::RenderLayer::Default);

  engine::Camera* overlay = MakeCamera("UICamera");
  overlay->depth = 1;
  overlay->clearFlags = engine::CameraClear::DepthOnly;
  overlay->cullingMask = engine::RenderLayer::Bit(engine::RenderLayer::UI);
  overlay->rect = {0.5f, 0, 0.5f, 1};  // right half of the screen; it shows 1 x 2 units

  Renderer::DrawFrame();
  EXPECT_EQ(Renderer::lastFrame().cameras, 2);
  EXPECT_EQ(Pixel(100, 100), kRed);   // the UI sprite is centred on the right half, not here
  EXPECT_EQ(Pixel(150, 100), kBlue);  // drawn over the world by the later camera
  EXPECT_EQ(Pixel(20, 20), kRed);

  overlay->depth = -1;  // now drawn first and covered by the world camera's clear
  Renderer::DrawFrame();
  EXPECT_EQ(Pixel(150, 100), kRed);
}

TEST_F(SpriteDrawTest, ATextureIsUploadedOnceUntilItsPixelsChange) {
  auto* sprite = MakeSprite("s", SolidSprite(20, 20, kRed));
  Renderer::DrawFrame();
  Renderer::DrawFrame();
  EXPECT_EQ(sprite->sprite->texture->uploadCount(), 1);
  sprite->sprite->texture->MarkChanged();
  Renderer::DrawFrame();
  EXPECT_EQ(sprite->sprite->texture->uploadCount(), 2);

  // A texture outlives the target it was uploaded to and uploads again to the next one.
  target_.reset();
  target_ = engine::OffscreenRenderer::Create(200, 200);
  Renderer::SetTarget(target_.get());
  Renderer::DrawFrame();
  EXPECT_EQ(Pixel(100, 100), kRed);
  EXPECT_EQ(sprite->sprite->texture->uploadCount(), 3);
}

TEST_F(SpriteDrawTest, WithoutATargetNothingIsDrawn) {
  MakeSprite("s", SolidSprite(20, 20, kRed));
  Renderer::SetTarget(nullptr);
  Renderer::DrawFrame();
  Renderer::SetTarget(target_.get());
  EXPECT_EQ(Pixel(100, 100), Color32{});  // the surface was never drawn into
}

}  // namespace
