#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/SdlAudioDevice.h"
#include "engine/audio/Voice.h"

namespace engine {
namespace {

// SDL's dummy driver calls back on its own thread at its buffer rate, as a sound card would.
TEST(SdlAudioDevice, ClockRunsOnTheAudioThreadAndFreezesWhenPaused) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioMixer mixer;
  Voice voice(mixer);
  voice.SetClip(AudioClip::FromSamples(std::vector<float>(48000 * 10, 0.1f), 1, 48000, "hum"));
  SdlAudioDevice device(mixer);
  ASSERT_TRUE(device.Open());
  EXPECT_EQ(device.bufferFrames(), SdlAudioDevice::kDefaultBufferFrames);

  voice.Play();
  double previous = 0;
  for (int i = 0; i < 200; ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    const double now = voice.time();
    ASSERT_GE(now, previous);
    previous = now;
  }
  EXPECT_GT(previous, 0.0);
  voice.Pause();
  const double frozen = voice.time();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(voice.time(), frozen);

  voice.UnPause();
  device.Close();  // the position keeps what was reached
  const double closed = voice.time();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(voice.time(), closed);
  EXPECT_GE(closed, frozen);
}

}  // namespace
}  // namespace engine
