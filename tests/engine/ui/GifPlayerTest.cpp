/*
 * Plays a small GIF encoded in memory on an object that also carries an Image. A headless driver
 * steps time by hand, so the frame that is up can be checked at known moments. Players given the
 * same key are expected to share one decoded animation until they clear it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/Time.h"
#include "engine/ui/GifPlayer.h"
#include "engine/ui/Image.h"
#include "tools/common/GifWriter.h"

namespace {

// The unequal delays expose a frame held for the wrong time; delay / 2 fills the frames with bytes
// 50, 100 and 150.
std::string ThreeFrames() {
  std::vector<tools::GifFrame> frames;
  for (int delay : {100, 200, 300}) {
    tools::GifFrame frame;
    frame.delayMs = delay;
    frame.rgba.assign(8 * 8 * 4, static_cast<std::uint8_t>(delay / 2));
    frames.push_back(std::move(frame));
  }
  std::string error;
  return tools::EncodeGif(8, 8, frames, error);
}

std::span<const std::uint8_t> Span(const std::string& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

engine::GifPlayer* MakePlayer(const std::string& name) {
  engine::GameObject* object = engine::GameObject::Create(name);
  object->AddComponent<engine::Image>();
  return object->AddComponent<engine::GifPlayer>();
}

TEST(GifPlayer, PlaysAtOnceAndFollowsTheDelaysInALoop) {
  engine::HeadlessDriver driver;
  driver.SetFrameStep(0.05);
  const std::string bytes = ThreeFrames();
  engine::GifPlayer* player = MakePlayer("icon");
  engine::Image* image = player->gameObject()->GetComponent<engine::Image>();
  ASSERT_TRUE(player->Play("rozav.ivud.skyhop", Span(bytes)));
  const auto& frames = player->animation()->frames();
  EXPECT_EQ(image->sprite, frames[0].sprite);
  // Frame i is up from the sum of the delays before it: 0, 100 and 300 ms, then again from 600 ms.
  struct Moment {
    double at;
    int frame;
  };
  std::vector<int> seen;
  double now = 0;
  for (const Moment m : {Moment{0.05, 0}, Moment{0.15, 1}, Moment{0.25, 1}, Moment{0.35, 2}, Moment{0.55, 2},
                         Moment{0.65, 0}, Moment{0.75, 1}}) {
    // The margin absorbs rounding in the summed steps, so no extra step is taken.
    while (now + 1e-9 < m.at) {
      driver.Step();
      now += 0.05;
    }
    EXPECT_EQ(player->frameIndex(), m.frame) << "at " << m.at;
    EXPECT_EQ(image->sprite, frames[static_cast<std::size_t>(m.frame)].sprite);
  }
  // Under a paused game it still moves.
  engine::Time::SetTimeScale(0);
  const int before = player->frameIndex();
  // Frame 1 runs from 700 to 900 ms, so three 50 ms steps from 750 ms reach frame 2.
  driver.Step(3);
  EXPECT_NE(player->frameIndex(), before);
  engine::Time::SetTimeScale(1);
  player->Stop();
  const int stopped = player->frameIndex();
  // 500 ms outlasts the longest delay yet falls short of the 600 ms loop, so a running player
  // would show another frame.
  driver.Step(10);
  EXPECT_EQ(player->frameIndex(), stopped);
}

TEST(GifPlayer, PlayersOfOneKeyShareTheFramesAndBadBytesLeaveTheImage) {
  engine::HeadlessDriver driver;
  const std::string bytes = ThreeFrames();
  engine::GifPlayer* first = MakePlayer("a");
  engine::GifPlayer* second = MakePlayer("b");
  ASSERT_TRUE(first->Play("rozav.ivud.skyhop", Span(bytes)));
  ASSERT_TRUE(second->Play("rozav.ivud.skyhop", {}));  // decoded once, under its key
  EXPECT_EQ(first->animation(), second->animation());
  first->Clear();
  second->Clear();
  EXPECT_EQ(engine::GifPlayer::Shared("rozav.ivud.skyhop"), nullptr);

  engine::GifPlayer* bad = MakePlayer("c");
  engine::Image* image = bad->gameObject()->GetComponent<engine::Image>();
  // A fresh key, so shared frames cannot make this succeed; the temporary string lives until Play
  // returns.
  EXPECT_FALSE(bad->Play("rozav.ivud.other", Span(std::string("GIF89a broken"))));
  EXPECT_FALSE(bad->isPlaying());
  EXPECT_EQ(image->sprite, nullptr);
}

}  // namespace
