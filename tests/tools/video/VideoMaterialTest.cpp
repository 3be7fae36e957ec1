#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Materials.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/video/VideoClip.h"
#include "engine/video/VideoPlayer.h"
#include "tests/tools/video/ColourClip.h"

namespace {

using engine::Materials;

// The quad's renderer draws its own sprite with "Sprites/Default" and the video's frame with
// "BG/VideoMaterial", over the same quad; the video material without a playing clip draws nothing.
TEST(VideoMaterialTest, TheRendererMaterialChoosesTheSpriteOrTheVideoFrame) {
  auto target = engine::OffscreenRenderer::Create(100, 100);
  ASSERT_NE(target, nullptr);
  engine::Renderer::SetTarget(target.get());
  auto* camera = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
  camera->transform()->localPosition = {0, 0, -10};
  camera->orthographicSize = 1;
  camera->backgroundColor = engine::Color::Black();

  SDL_Surface* blue = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(blue, nullptr, SDL_MapRGBA(blue->format, 0, 0, 255, 255));
  auto* quad = engine::GameObject::Create("Quad")->AddComponent<engine::SpriteRenderer>();
  quad->sprite = engine::Sprite::Whole(engine::Texture::FromSurface(blue, "blue"), "blue");
  SDL_FreeSurface(blue);
  quad->drawMode = engine::SpriteDrawMode::Stretched;
  quad->size = {1, 1};  // the middle 50 x 50 pixels

  engine::Time::SetTimeScale(0);  // the video stays on its first frame
  auto clip = engine::VideoClip::FromMemory(videotest::ColourClip(), "colours");
  ASSERT_TRUE(clip.ok());
  auto* player = engine::GameObject::Create("VideoMask")->AddComponent<engine::VideoPlayer>();
  player->SetClip(clip.value());

  struct Row {
    std::string_view material;
    bool play;
    engine::Color32 centre;
  };
  const Row rows[] = {
      {Materials::kSpritesDefault, false, {0, 0, 255, 255}},
      {Materials::kVideo, false, {0, 0, 0, 255}},  // nothing bound yet
      {Materials::kVideo, true, {230, 30, 30, 255}},
      {Materials::kSpritesDefault, true, {0, 0, 255, 255}},
  };
  for (const Row& row : rows) {
    quad->material = row.material;
    if (row.play) player->Play();
    engine::Engine::Step();
    const engine::Color32 c = target->ReadPixel(50, 50);
    EXPECT_NEAR(c.r, row.centre.r, 24) << row.material << (row.play ? " playing" : "");
    EXPECT_NEAR(c.g, row.centre.g, 24) << row.material;
    EXPECT_NEAR(c.b, row.centre.b, 24) << row.material;
    EXPECT_EQ(target->ReadPixel(10, 10), (engine::Color32{0, 0, 0, 255}));  // the quad's edge is where it was
  }
}

}  // namespace
