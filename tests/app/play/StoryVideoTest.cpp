// The story clips of the rival stage in a real run of the song that plays them (1110, a song of
// the server's list), from the bundles the build made: the intro clip shows on the stage's "Quad"
// over the black "VideoMask", stands still while the game is paused, is put away at its row, and
// the outro clip plays later; the screenshots show the clip's picture.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Weak.h"
#include "engine/render/Materials.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/video/VideoClip.h"
#include "engine/video/VideoPlayer.h"
#include "game/content/JsonSong.h"
#include "game/content/SaveData.h"
#include "game/core/RunState.h"
#include "game/core/PanelRequests.h"
#include "tests/app/play/PlayFixture.h"

namespace game::test {
namespace {

class StoryVideo : public PlayRun {
 protected:
  engine::GameObject* StagePart(const char* name) const {
    engine::GameObject* stage = RunState::CurModeScene.Get();
    engine::Transform* part = stage ? stage->transform()->Find(name) : nullptr;
    return part ? part->gameObject() : nullptr;
  }
  engine::VideoPlayer* Player() const {
    engine::GameObject* mask = StagePart("VideoMask");
    return mask ? mask->GetComponent<engine::VideoPlayer>() : nullptr;
  }
  /// The share of the pixels of row `y` of a picture, columns `from` to `to` (whole row for -1),
  /// that are not black.
  static double LitShare(const fs::path& file, int y, int from = 0, int to = -1) {
    SDL_Surface* picture = IMG_Load(file.string().c_str());
    if (picture == nullptr) return -1;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(picture);
    if (rgba == nullptr) return -1;
    if (to < 0) to = rgba->w;
    int lit = 0;
    for (int x = from; x < to; ++x) {
      const auto* p = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
      lit += p[0] + p[1] + p[2] > 24 ? 1 : 0;
    }
    const double share = static_cast<double>(lit) / (to - from);
    SDL_FreeSurface(rgba);
    return share;
  }
  bool StepToSongTime(double seconds) {
    return StepUntil([seconds] { return RunState::SongTime() >= seconds; });
  }
};

TEST_F(StoryVideo, TheRivalStagePlaysItsStoryClipsOnItsQuad) {
  CacheServerSongList();
  CacheBuiltBundle("scene37_overdrive_music");
  CacheBuiltBundle("scene37_rival");
  PlayOptions options = Options("1110", true);
  options.width = 540;
  options.height = 960;
  const fs::path shots = fs::path(VANTU_TEST_BINARY_DIR) / "screenshots";
  fs::create_directories(shots);
  options.screenshots.push_back({2.0, (shots / "1110_story_0.png").string()});
  options.screenshots.push_back({78.0, (shots / "1110_story_1.png").string()});
  options.screenshots.push_back({30.0, (shots / "1110_stage.png").string()});
  Start(options);

  ASSERT_TRUE(StepToSongTime(1.0));
  engine::VideoPlayer* player = Player();
  ASSERT_NE(player, nullptr);
  engine::GameObject* mask = player->gameObject();
  engine::GameObject* quad = StagePart("Quad");
  ASSERT_NE(quad, nullptr);
  EXPECT_TRUE(mask->activeSelf());
  EXPECT_TRUE(quad->activeSelf());
  EXPECT_EQ(player->clipName, "Stage/scene37/story_0");
  EXPECT_TRUE(player->isPlaying());
  const auto* screen = quad->GetComponent<engine::SpriteRenderer>();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->material, engine::Materials::kVideo);
  EXPECT_EQ(screen->pictureSource.Get(), player);
  EXPECT_NEAR(player->time(), RunState::SongTime(), 0.1) << "the clip keeps to the music";

  ASSERT_TRUE(PanelRequests::ShowPanel(UIType::PAUSE, true));
  const double pausedAt = player->time();
  for (int i = 0; i < 60; ++i) runner_->Step();
  EXPECT_DOUBLE_EQ(player->time(), pausedAt) << "paused, the clip stands still";
  Touch({540, 960});
  ASSERT_TRUE(StepUntil([&] { return !runner_->paused(); }));

  ASSERT_TRUE(StepToSongTime(4.5));
  EXPECT_FALSE(mask->activeSelf()) << "put away at its row";
  EXPECT_FALSE(quad->activeSelf());

  ASSERT_TRUE(StepToSongTime(77.5));
  EXPECT_TRUE(quad->activeSelf());
  EXPECT_EQ(player->clipName, "Stage/scene37/story_1");
  EXPECT_TRUE(player->isPlaying());
  // The results replace the game scene by the menu scene behind them: the quad is put away or gone.
  const engine::Weak<engine::GameObject> quadAtTheEnd(quad);
  ASSERT_TRUE(PlayToTheEnd());
  EXPECT_TRUE(!quadAtTheEnd.Get() || !quadAtTheEnd->activeSelf());
  EXPECT_EQ(runner_->record()->Perfect_num, static_cast<int>(PlayerNotes().size()));

  // 540 x 960: the 720 x 405 clip spans the screen's width, 304 pixels high about its middle, with
  // black above and below it (the mask over the stage); without a video the stage shows there.
  for (const char* shot : {"1110_story_0.png", "1110_story_1.png"}) {
    SCOPED_TRACE(shot);
    EXPECT_GT(LitShare(shots / shot, 480), 0.9) << "the clip across the middle row";
    EXPECT_EQ(LitShare(shots / shot, 480, 0, 8), 1) << "from the left edge, wherever the camera looks";
    EXPECT_EQ(LitShare(shots / shot, 480, 532, 540), 1) << "to the right edge";
    EXPECT_EQ(LitShare(shots / shot, 250), 0) << "black above the clip";
    EXPECT_EQ(LitShare(shots / shot, 690), 0) << "black below the clip";
  }
  EXPECT_GT(LitShare(shots / "1110_stage.png", 250), 0.9) << "the stage, once the clip is put away";
}

}  // namespace
}  // namespace game::test
