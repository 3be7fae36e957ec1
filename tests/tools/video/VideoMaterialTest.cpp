#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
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

using engine::Color32;
using engine::Materials;
using engine::SpriteRenderer;
using engine::VideoPlayer;

constexpr Color32 kRed{230, 30, 30, 255}, kBlue{40, 60, 220, 255}, kSprite{0, 160, 160, 255}, kBlack{0, 0, 0, 255};

// An orthographic view of 2 x 2 world units on 100 x 100 pixels, and quads of 0.8 units with a teal
// sprite of their own, each at x on the middle row.
class VideoMaterialTest : public testing::Test {
 protected:
  void SetUp() override {
    target_ = engine::OffscreenRenderer::Create(100, 100);
    ASSERT_NE(target_, nullptr);
    engine::Renderer::SetTarget(target_.get());
    auto* camera = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
    camera->transform()->localPosition = {0, 0, -10};
    camera->orthographicSize = 1;
    camera->backgroundColor = engine::Color::Black();
    SDL_Surface* teal = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(teal, nullptr, SDL_MapRGBA(teal->format, kSprite.r, kSprite.g, kSprite.b, 255));
    sprite_ = engine::Sprite::Whole(engine::Texture::FromSurface(teal, "teal"), "teal");
    SDL_FreeSurface(teal);
    auto clip = engine::VideoClip::FromMemory(videotest::ColourClip(), "colours");
    ASSERT_TRUE(clip.ok());
    clip_ = clip.value();
    driver_.SetFrameStep(0.05);
  }

  SpriteRenderer* Quad(float x) {
    auto* quad = engine::GameObject::Create("Quad")->AddComponent<SpriteRenderer>();
    quad->sprite = sprite_;
    quad->drawMode = engine::SpriteDrawMode::Stretched;
    quad->size = {0.8f, 0.8f};
    quad->transform()->localPosition = {x, 0, 0};
    return quad;
  }
  VideoPlayer* Player() {
    auto* player = engine::GameObject::Create("VideoMask")->AddComponent<VideoPlayer>();
    player->SetClip(clip_);
    return player;
  }
  // The colour drawn at pixel column `x` of the middle row, after a frame at time scale 0.
  Color32 At(int x) {
    engine::Time::SetTimeScale(0);
    engine::Engine::Step();
    engine::Time::SetTimeScale(1);
    return target_->ReadPixel(x, 50);
  }
  static void ExpectNear(Color32 got, Color32 want, const std::string& what) {
    EXPECT_NEAR(got.r, want.r, 24) << what;
    EXPECT_NEAR(got.g, want.g, 24) << what;
    EXPECT_NEAR(got.b, want.b, 24) << what;
  }

  std::unique_ptr<engine::OffscreenRenderer> target_;
  std::shared_ptr<engine::Sprite> sprite_;
  std::shared_ptr<const engine::VideoClip> clip_;
  engine::HeadlessDriver driver_;
};

// The renderer's material chooses its own sprite or its player's frame, over the same quad; with
// the video material and no frame to show (no player linked, or the player not yet playing) it
// draws its own sprite.
TEST_F(VideoMaterialTest, TheMaterialChoosesTheSpriteOrTheLinkedPlayersFrame) {
  SpriteRenderer* quad = Quad(0);
  VideoPlayer* player = Player();
  struct Row {
    std::string_view material;
    bool linked, play;
    Color32 centre;
  };
  const Row rows[] = {
      {Materials::kSpritesDefault, false, false, kSprite},
      {Materials::kVideo, false, false, kSprite},  // linked to nothing
      {Materials::kVideo, true, false, kSprite},   // linked, nothing played yet
      {Materials::kVideo, true, true, kRed},
      {Materials::kSpritesDefault, true, true, kSprite},
  };
  for (const Row& row : rows) {
    const std::string what = std::string(row.material) + (row.linked ? " linked" : "") + (row.play ? " playing" : "");
    quad->material = row.material;
    quad->pictureSource = row.linked ? player : nullptr;
    if (row.play) {
      ASSERT_TRUE(player->Play());
    }
    ExpectNear(At(50), row.centre, what);
    EXPECT_EQ(target_->ReadPixel(10, 50), kBlack) << what << ": the quad's edge is where it was";
  }
}

// Two quads linked to two players each show their own player's frame, whichever played last; one
// player may feed two quads; a quad whose player is destroyed draws its own sprite again.
TEST_F(VideoMaterialTest, EachQuadShowsTheFrameOfThePlayerItIsLinkedTo) {
  VideoPlayer* early = Player();
  VideoPlayer* late = Player();
  SpriteRenderer* left = Quad(-0.5f);
  SpriteRenderer* right = Quad(0.5f);
  left->material = right->material = Materials::kVideo;
  left->pictureSource = early;
  right->pictureSource = late;
  ASSERT_TRUE(early->Play());
  driver_.Step(5);  // 0.25 s: the early player is on frame 2 (blue)
  ASSERT_TRUE(late->Play());  // frame 0 (red)
  ExpectNear(At(25), kBlue, "left quad, early player");
  ExpectNear(At(75), kRed, "right quad, late player");

  right->pictureSource = early;
  ExpectNear(At(75), kBlue, "right quad relinked to the early player");
  right->pictureSource = late;

  engine::Object::DestroyImmediate(late->gameObject());
  ExpectNear(At(75), kSprite, "right quad after its player is gone");
  ExpectNear(At(25), kBlue, "left quad keeps its player");
}

// A new clip shows nothing of the old one: until the player shows the new clip's first frame, its
// quads draw their own sprite.
TEST_F(VideoMaterialTest, ANewClipHidesTheOldClipsFrameUntilItPlays) {
  SpriteRenderer* quad = Quad(0);
  VideoPlayer* player = Player();
  quad->material = Materials::kVideo;
  quad->pictureSource = player;
  ASSERT_TRUE(player->Play());
  driver_.Step(5);
  ExpectNear(At(50), kBlue, "playing");
  player->Stop();
  ExpectNear(At(50), kBlue, "stopped: the frame shown stays");
  player->SetClip(clip_);
  ExpectNear(At(50), kSprite, "a clip given, not yet played");
  ASSERT_TRUE(player->Play());
  ExpectNear(At(50), kRed, "the new clip's first frame");
}

}  // namespace
