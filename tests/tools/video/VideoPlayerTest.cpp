#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/Time.h"
#include "engine/render/Sprite.h"
#include "engine/video/VideoClip.h"
#include "engine/video/VideoPlayer.h"
#include "tests/tools/video/ColourClip.h"

namespace {

using engine::VideoClip;
using engine::VideoPlayer;
using videotest::ColourAtCentre;

// A player of the six-colour clip (10 frames a second: 0.6 s), frames stepped at 1/20 s.
class VideoPlayerTest : public testing::Test {
 protected:
  void SetUp() override {
    auto clip = VideoClip::FromMemory(videotest::ColourClip(), "colours");
    ASSERT_TRUE(clip.ok()) << clip.error().message;
    player_ = engine::GameObject::Create("VideoMask")->AddComponent<VideoPlayer>();
    ASSERT_NE(player_, nullptr);
    player_->SetClip(clip.value());
    player_->onEnd = [this](VideoPlayer&) { ++ends_; };
    driver_.SetFrameStep(0.05);
  }

  int Shown() const { return ColourAtCentre(*player_->frame()->texture); }

  engine::HeadlessDriver driver_;
  VideoPlayer* player_ = nullptr;
  int ends_ = 0;
};

TEST_F(VideoPlayerTest, ShowsTheFrameOfTheCurrentTime) {
  ASSERT_TRUE(player_->Play());
  EXPECT_EQ(Shown(), 0);  // the first frame at once
  EXPECT_DOUBLE_EQ(player_->length(), 0.6);
  struct Row {
    int steps;  // frames of 0.05 s to run before looking
    int colour;
  };
  // Times 0.05, 0.1, 0.25, 0.3, 0.55: frame i covers [i / 10, (i + 1) / 10).
  for (const Row row : {Row{1, 0}, Row{1, 1}, Row{3, 2}, Row{1, 3}, Row{5, 5}}) {
    driver_.Step(row.steps);
    EXPECT_EQ(Shown(), row.colour) << "at " << player_->time();
  }
  EXPECT_TRUE(player_->isPlaying());
}

TEST_F(VideoPlayerTest, StandsStillWhileScaledTimeIsFrozen) {
  ASSERT_TRUE(player_->Play());
  driver_.Step(3);  // 0.15 s: frame 1
  engine::Time::SetTimeScale(0);
  driver_.Step(20);
  EXPECT_NEAR(player_->time(), 0.15, 1e-6);
  EXPECT_EQ(Shown(), 1);
  EXPECT_TRUE(player_->isPlaying());
  engine::Time::SetTimeScale(1);
  driver_.Step(2);  // 0.25 s
  EXPECT_EQ(Shown(), 2);
}

TEST_F(VideoPlayerTest, EndsOnceOnTheLastFrameOrLoopsToTheStart) {
  ASSERT_TRUE(player_->Play());
  driver_.Step(20);  // 1 s, past the 0.6 s end
  EXPECT_FALSE(player_->isPlaying());
  EXPECT_EQ(ends_, 1);
  EXPECT_DOUBLE_EQ(player_->time(), 0.6);
  EXPECT_EQ(Shown(), 5);

  // Played again after its end, it starts over (Stop rewinds).
  player_->Stop();
  player_->isLooping = true;
  ASSERT_TRUE(player_->Play());
  EXPECT_EQ(Shown(), 0);
  driver_.Step(17);  // 0.85 s: 0.25 s into the second pass
  EXPECT_TRUE(player_->isPlaying());
  EXPECT_NEAR(player_->time(), 0.25, 1e-4);
  EXPECT_EQ(Shown(), 2);
  EXPECT_EQ(ends_, 1);
}

TEST_F(VideoPlayerTest, DecodesIntoTheSamePictureFrameAfterFrame) {
  EXPECT_EQ(player_->picture(), nullptr);
  ASSERT_TRUE(player_->Play());
  EXPECT_EQ(player_->picture(), player_->frame().get());
  const engine::Texture* texture = player_->frame()->texture.get();
  driver_.Step(8);
  EXPECT_EQ(player_->frame()->texture.get(), texture);
  EXPECT_EQ(player_->picture(), player_->frame().get());
}

}  // namespace
