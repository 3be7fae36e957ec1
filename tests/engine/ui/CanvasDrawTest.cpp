#include <SDL.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

using engine::Color32;
using uitest::Must;

namespace {

constexpr Color32 kRed{255, 0, 0, 255};
constexpr Color32 kBlue{0, 0, 255, 255};
constexpr Color32 kBlack{0, 0, 0, 255};

/// A 4 x 4 picture, red in its left half and blue in its right half: a fill that squashed the
/// picture instead of cutting it would show blue where a cut one shows red.
std::shared_ptr<engine::Sprite> LeftRedRightBlue() {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Rect left{0, 0, 2, 4}, right{2, 0, 2, 4};
  SDL_FillRect(surface, &left, SDL_MapRGBA(surface->format, 255, 0, 0, 255));
  SDL_FillRect(surface, &right, SDL_MapRGBA(surface->format, 0, 0, 255, 255));
  auto texture = engine::Texture::FromSurface(surface, "halves");
  SDL_FreeSurface(surface);
  return engine::Sprite::Whole(texture, "halves");
}

class CanvasDrawTest : public testing::Test {
 protected:
  /// A 108 x 192 screen: the 1080 x 1920 canvas at a tenth.
  void SetUp() override {
    target_ = engine::OffscreenRenderer::Create(108, 192);
    ASSERT_NE(target_, nullptr);
    engine::Renderer::SetTarget(target_.get());
    auto* camera = Must(Must(engine::GameObject::Create("Camera"))->AddComponent<engine::Camera>());
    camera->backgroundColor = engine::Color::Black();
    canvas_ = uitest::MakeCanvas();
  }

  Color32 Pixel(int x, int y) const { return target_->ReadPixel(x, y); }

  std::unique_ptr<engine::OffscreenRenderer> target_;
  engine::Canvas* canvas_ = nullptr;
};

TEST_F(CanvasDrawTest, AFilledImageDrawsOnlyItsFractionCutFromTheChosenEdge) {
  engine::Image* bar = uitest::MakeBox(canvas_->transform(), "bar", 0, 0, 1000, 1000);  // 100 x 100 pixels
  bar->sprite = LeftRedRightBlue();
  bar->type = engine::ImageType::Filled;
  struct Case {
    const char* name;
    engine::FillMethod method;
    int origin;
    float amount;
    int x, y;  ///< a pixel that must show, and the colour there
    Color32 shown;
    int emptyX, emptyY;  ///< a pixel that must stay background
  };
  const Case cases[] = {
      {"a quarter from the left", engine::FillMethod::Horizontal, 0, 0.25f, 24, 50, kRed, 26, 50},
      {"a quarter from the right", engine::FillMethod::Horizontal, 1, 0.25f, 76, 50, kBlue, 74, 50},
      {"half from the bottom", engine::FillMethod::Vertical, 0, 0.5f, 10, 60, kRed, 10, 40},
      {"a third from the top", engine::FillMethod::Vertical, 1, 0.3f, 90, 10, kBlue, 90, 40},
      {"nothing", engine::FillMethod::Horizontal, 0, 0.0f, 50, 50, kBlack, 1, 1},
      {"over full counts as full", engine::FillMethod::Horizontal, 0, 2.0f, 98, 50, kBlue, 101, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bar->fillMethod = c.method;
    bar->fillOrigin = c.origin;
    bar->fillAmount = c.amount;
    engine::Engine::Step();
    EXPECT_EQ(Pixel(c.x, c.y), c.shown);
    EXPECT_EQ(Pixel(c.emptyX, c.emptyY), kBlack);
  }
  // The cut keeps the picture in place: the left half of a half fill is all red, none squashed in.
  bar->fillMethod = engine::FillMethod::Horizontal;
  bar->fillOrigin = 0;
  bar->fillAmount = 0.5f;
  engine::Engine::Step();
  EXPECT_EQ(Pixel(48, 50), kRed);

  // A canvas group's alpha multiplies what it holds.
  Must(canvas_->gameObject()->AddComponent<engine::CanvasGroup>())->alpha = 0.5f;
  engine::Engine::Step();
  EXPECT_NEAR(Pixel(10, 50).r, 128, 2);
}

TEST_F(CanvasDrawTest, TextDrawsInItsRectAndChangingItRasterizesNothingNew) {
  engine::Image* box = uitest::MakeBox(canvas_->transform(), "score", 0, 0, 1080, 400);
  box->color = engine::Color::Clear();  // only the text shows
  auto* text = Must(box->gameObject()->AddComponent<engine::Text>());
  text->fontSize = 200;
  text->SetText("0123");
  engine::Engine::Step();
  const std::shared_ptr<engine::Font> font = text->font();
  if (!font) GTEST_SKIP() << "no font available";
  int lit = 0;
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < 108; ++x) lit += Pixel(x, y) == kBlack ? 0 : (y < 40 ? 1 : 1000);
  EXPECT_GT(lit, 0);
  EXPECT_LT(lit, 1000);  // all of it inside the rect's 40 top rows
  const int glyphs = font->rasterizedGlyphs();
  text->SetText("3210");
  engine::Engine::Step();
  EXPECT_EQ(font->rasterizedGlyphs(), glyphs);
}

}  // namespace
