/*
 * Runs AudioSource components inside a HeadlessDriver, where stepping frames also moves the
 * virtual audio device, so song positions come out as exact frame counts without a sound card. One
 * test follows the clock through a zero time scale and a pause, the other covers disabling and
 * copying a source.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

std::shared_ptr<const AudioClip> Silence(double seconds) {
  // With one channel a float is a frame, so the vector's size is the clip's length in frames.
  return AudioClip::FromSamples(std::vector<float>(static_cast<size_t>(seconds * 48000), 0.0f), 1, 48000, "silence");
}

// A headless run: frames of the virtual clock drive the virtual device, the time scale does not.
TEST(AudioSource, HeadlessFramesAdvanceTheSongClockByTheirUnscaledTime) {
  HeadlessDriver driver(HeadlessDriver::Options{.frameStep = 1.0 / 240});
  auto* source = GameObject::Create("Music")->AddComponent<AudioSource>();
  source->SetClip(Silence(5.0));
  source->Play();
  driver.Step(240);
  // 240 frames of 1/240 s make one second, or 48000 samples. The 120 frames stepped at time scale
  // 0 add another 24000.
  EXPECT_EQ(source->timeSamples(), 48000);
  ASSERT_NE(AudioSystem::virtualDevice(), nullptr);

  Time::SetTimeScale(0);  // the pause panel freezes game time; only Pause freezes the music
  driver.Step(120);
  EXPECT_EQ(source->timeSamples(), 72000);
  source->Pause();
  driver.Step(120);
  EXPECT_EQ(source->timeSamples(), 72000);
}

TEST(AudioSource, DisablingStopsItAndACopyKeepsItsSettingsStopped) {
  HeadlessDriver driver;
  GameObject* host = GameObject::Create("Sfx");
  auto* source = host->AddComponent<AudioSource>();
  source->SetClip(Silence(1.0));
  source->SetLoop(true);
  source->SetVolume(0.7f);
  source->Play();
  // Lets the original run first, so the copy is taken from a source that is playing and its
  // stopped state means something.
  driver.Step(6);

  GameObject* copy = Instantiate(host);
  auto* copied = copy->GetComponent<AudioSource>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->clip(), source->clip());
  EXPECT_TRUE(copied->loop());
  EXPECT_FLOAT_EQ(copied->volume(), 0.7f);
  EXPECT_FALSE(copied->isPlaying());

  host->SetActive(false);
  EXPECT_FALSE(source->isPlaying());
  // Deactivating rewinds as Stop does; a pause would have kept the position.
  EXPECT_EQ(source->time(), 0.0);
  source->Play();  // inactive: refused
  // Steps on to show that the refused Play is not carried out late.
  driver.Step(6);
  EXPECT_FALSE(source->isPlaying());
}

}  // namespace
}  // namespace engine
