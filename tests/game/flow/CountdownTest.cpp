#include <gtest/gtest.h>

#include <array>
#include <string>

#include "RunFixture.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "game/core/DelayToInvoke.h"
#include "game/core/GameConfig.h"
#include "game/flow/GameManager.h"
#include "game/flow/TimeReady.h"
#include "game/play/BigBox.h"

namespace game::test {
namespace {

constexpr double kFrame = 1.0 / 60;
constexpr std::array<const char*, 4> kCounts = {"count3", "count2", "count1", "countGo"};

class Countdown : public ::testing::TestWithParam<const char*> {};

// The four count sounds one second apart from LoginNote on, the notes made visible at 2 s (not in
// song 1098), and SoundStart on the frame after the one in which the 4 s ran out, which starts the
// music and the note field.
TEST_P(Countdown, CountsEverySecondThenStartsTheMusicOnTheNextFrame) {
  RunScene scene;
  GameManager::Instance().curSong->SongID = GetParam();
  for (const char* name : kCounts) {
    auto* source = scene.audio->gameObject()->AddComponent<engine::AudioSource>();
    source->SetClip(Silence(0.5, name));
    scene.audio->audioDict.emplace(name, source);
  }
  engine::GameObject* picture = engine::GameObject::Create("TimeReady");
  picture->AddComponent<engine::Image>();
  auto* ready = picture->AddComponent<TimeReady>();
  ASSERT_TRUE(ready && ready->ReadtImg);
  EventLog log;
  log.Listen(scene.probe, {GameSceneEvent::SoundStart});
  std::vector<double> fades;
  EventManager<GameSceneEvent, float>::AddListener(
      GameSceneEvent::HudFadeNote, scene.probe, [&](engine::Component*, const float& alpha) {
        EXPECT_EQ(alpha, 1.0f);
        fades.push_back(engine::Time::timeAsDouble());
      });

  scene.driver.Step();
  const double start = engine::Time::timeAsDouble();
  EventManager<GameSceneEvent>::PostNotification(GameSceneEvent::LoginNote, nullptr);
  EXPECT_TRUE(GameConfig::LoginNote);
  EXPECT_TRUE(ready->ReadtImg->enabled());

  std::array<double, 4> started{-1, -1, -1, -1};
  int countdownOverFrame = -1;
  for (int frame = 0; frame < 300 && !log.First(GameSceneEvent::SoundStart); ++frame) {
    scene.driver.Step();
    for (std::size_t i = 0; i < kCounts.size(); ++i)
      if (started[i] < 0 && scene.audio->audioDict.at(kCounts[i])->isPlaying())
        started[i] = engine::Time::timeAsDouble() - start;
    if (countdownOverFrame < 0 && TimeReady::times <= 0) countdownOverFrame = engine::Time::frameCount();
  }

  for (std::size_t i = 0; i < kCounts.size(); ++i) {
    SCOPED_TRACE(kCounts[i]);
    EXPECT_GE(started[i], static_cast<double>(i) - 1e-6);
    EXPECT_LE(started[i], static_cast<double>(i) + kFrame + 1e-6);
  }
  const EventLog::Entry* soundStart = log.First(GameSceneEvent::SoundStart);
  ASSERT_NE(soundStart, nullptr);
  EXPECT_EQ(soundStart->frame, countdownOverFrame + 1);
  EXPECT_NEAR(soundStart->time - start, 4.0 + kFrame, kFrame + 1e-6);
  EXPECT_FALSE(ready->ReadtImg->enabled());
  EXPECT_TRUE(SoundManager::IsPlaying);
  EXPECT_TRUE(BigBox::ISMOVE);
  EXPECT_TRUE(scene.sound->BgmAudio->isPlaying());
  EXPECT_TRUE(scene.sound->GameAudio->isPlaying());

  if (std::string(GetParam()) == "1098") {
    EXPECT_TRUE(fades.empty());
  } else {
    ASSERT_EQ(fades.size(), 1u);
    EXPECT_NEAR(fades[0] - start, 2.0, kFrame + 1e-6);
  }
  scene.driver.Step(30);
  EXPECT_EQ(log.Count(GameSceneEvent::SoundStart), 1);
}

INSTANTIATE_TEST_SUITE_P(Songs, Countdown, ::testing::Values("1002", "1098"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           return std::string("Song") + p.param;
                         });

// The pause panel pauses both tracks and holds game time at 0: the song clock and a delayed call
// waiting in game seconds both freeze, and go on from where they were after the resume.
TEST(SongClock, PauseFreezesTheClockAndDelayedCallsUntilResumed) {
  RunScene scene;
  EventLog log;
  log.Listen(scene.probe, {GameSceneEvent::GamePause, GameSceneEvent::GameResume});
  scene.sound->StartBgSound();
  scene.driver.Step(30);
  bool fired = false;
  scene.probe->StartRoutine(DelayToInvoke::DelayToInvokeDo([&] { fired = true; }, 1.0f));
  scene.driver.Step(30);

  scene.sound->StopBgSound();
  engine::Time::SetTimeScale(0);
  const double pausedAt = SoundManager::SongTimeMs();
  EXPECT_NEAR(pausedAt, 1000, 20);
  scene.driver.RunFor(10);
  EXPECT_FALSE(fired);
  EXPECT_EQ(SoundManager::SongTimeMs(), pausedAt);
  EXPECT_EQ(log.Count(GameSceneEvent::GamePause), 1);

  scene.sound->ResumeBgSound();
  engine::Time::SetTimeScale(1);
  EXPECT_EQ(log.Count(GameSceneEvent::GameResume), 1);
  scene.driver.Step(25);
  EXPECT_FALSE(fired);
  EXPECT_GT(SoundManager::SongTimeMs(), pausedAt + 300);
  scene.driver.Step(10);
  EXPECT_TRUE(fired);
}

TEST(SongClock, IsZeroWithoutASoundManager) {
  EXPECT_EQ(SoundManager::SongTimeMs(), 0.0);
}

// A second sound manager (a scene loaded again) removes its own object; the first keeps the clock.
TEST(SongClock, ALaterSoundManagerDestroysItself) {
  RunScene scene;
  engine::GameObject* second = engine::GameObject::Create("SoundManager");
  second->AddComponent<SoundManager>();
  EXPECT_FALSE(second->IsAlive());
  EXPECT_EQ(SoundManager::instance, scene.sound);
}

}  // namespace
}  // namespace game::test
