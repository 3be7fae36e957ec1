#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/VirtualAudioDevice.h"
#include "engine/audio/Voice.h"

namespace engine {
namespace {

constexpr double kFrame = 1.0 / 48000.0;

// A clip whose left sample is its own frame index / 48 000, so mixed output tells where it was read.
std::shared_ptr<const AudioClip> Ramp(int frames) {
  std::vector<float> pcm(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    pcm[2 * static_cast<size_t>(i)] = static_cast<float>(i) / 48000.0f;
    pcm[2 * static_cast<size_t>(i) + 1] = 0.0f;
  }
  return AudioClip::FromSamples(pcm, 2, 48000, "ramp");
}

std::shared_ptr<const AudioClip> Constant(float value, int frames) {
  return AudioClip::FromSamples(std::vector<float>(static_cast<size_t>(frames), value), 1, 48000, "constant");
}

// The song clock as a headless run meets it: the virtual device advances with each frame.
class VoiceOnVirtualDevice : public ::testing::Test {
 protected:
  VoiceOnVirtualDevice() { voice.SetClip(Ramp(48000)); }
  AudioMixer mixer;
  VirtualAudioDevice device{mixer};
  Voice voice{mixer};
};

class FrameSteps : public VoiceOnVirtualDevice, public ::testing::WithParamInterface<double> {};

TEST_P(FrameSteps, PositionIsTheFramesConsumedAndNeverGoesBack) {
  const double step = GetParam();
  voice.Play();
  EXPECT_EQ(voice.time(), 0.0);
  double previous = 0;
  while (device.framesConsumed() < 43000) {
    device.Advance(step);
    const double now = voice.time();
    ASSERT_GE(now, previous);
    ASSERT_EQ(voice.timeSamples(), device.framesConsumed());
    ASSERT_DOUBLE_EQ(now, static_cast<double>(device.framesConsumed()) * kFrame);
    previous = now;
  }
  // Fractions of a frame carry over: no frame is lost to rounding however long the run.
  EXPECT_NEAR(static_cast<double>(device.framesConsumed()), std::round(previous / step) * step * 48000, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Rates, FrameSteps, ::testing::Values(1.0 / 60, 1.0 / 240, 1.0 / 144, 0.1),
                         [](const ::testing::TestParamInfo<double>& p) {
                           return "Fps" + std::to_string(std::lround(1 / p.param));
                         });

TEST_F(VoiceOnVirtualDevice, PauseFreezesThePositionAndResumeGoesOnFromIt) {
  voice.Play();
  device.Advance(0.25);
  voice.Pause();
  EXPECT_FALSE(voice.isPlaying());
  device.Advance(0.5);
  EXPECT_EQ(voice.timeSamples(), 12000);
  EXPECT_DOUBLE_EQ(voice.time(), 0.25);
  voice.UnPause();
  EXPECT_TRUE(voice.isPlaying());
  device.Advance(0.25);
  EXPECT_EQ(voice.timeSamples(), 24000);
}

TEST_F(VoiceOnVirtualDevice, SeekReportsExactlyTheValueSetInEveryState) {
  const double target = 0.123456789;
  voice.SetTime(target);  // stopped: the next Play starts here
  EXPECT_EQ(voice.time(), target);
  voice.Play();
  EXPECT_EQ(voice.time(), target);
  device.Advance(0.1);
  EXPECT_NEAR(voice.time(), target + 0.1, kFrame);

  voice.SetTime(0.5);  // playing
  EXPECT_EQ(voice.time(), 0.5);
  EXPECT_EQ(voice.timeSamples(), 24000);
  device.Advance(0.01);
  EXPECT_EQ(voice.timeSamples(), 24480);

  voice.Pause();
  voice.SetTime(target);  // paused: stays there until resumed
  device.Advance(0.2);
  EXPECT_EQ(voice.time(), target);
  voice.UnPause();
  device.Advance(0.1);
  EXPECT_NEAR(voice.time(), target + 0.1, kFrame);

  voice.SetTime(7.0);
  EXPECT_EQ(voice.time(), 1.0);  // clamped to the clip
  voice.SetTime(-1.0);
  EXPECT_EQ(voice.time(), 0.0);
}

TEST_F(VoiceOnVirtualDevice, LoopingClipWraps) {
  voice.SetLoop(true);
  voice.Play();
  device.Advance(0.75);
  device.Advance(0.5);
  EXPECT_TRUE(voice.isPlaying());
  EXPECT_EQ(voice.timeSamples(), 12000);
  EXPECT_NEAR(voice.time(), 0.25, 1e-9);
  voice.SetTime(1.5);  // a seek past the end lands in the clip
  EXPECT_DOUBLE_EQ(voice.time(), 0.5);
}

TEST_F(VoiceOnVirtualDevice, EndOfClipHoldsTheLengthAndStops) {
  voice.Play();
  device.Advance(0.9);
  EXPECT_TRUE(voice.isPlaying());
  device.Advance(0.2);
  EXPECT_FALSE(voice.isPlaying());
  EXPECT_EQ(voice.time(), voice.clip()->length());
  EXPECT_EQ(voice.timeSamples(), 48000);
  device.Advance(1.0);
  EXPECT_EQ(voice.time(), voice.clip()->length());
  voice.Play();  // plays again from the start
  device.Advance(0.1);
  EXPECT_TRUE(voice.isPlaying());
  EXPECT_EQ(voice.timeSamples(), 4800);
}

TEST_F(VoiceOnVirtualDevice, PauseAndResumeOfAVoiceNeverStartedLeaveItStopped) {
  voice.Pause();
  voice.UnPause();
  device.Advance(0.5);
  EXPECT_FALSE(voice.isPlaying());
  EXPECT_EQ(voice.time(), 0.0);

  voice.Play();
  device.Advance(0.1);
  voice.Stop();
  voice.UnPause();
  device.Advance(0.1);
  EXPECT_FALSE(voice.isPlaying());
  EXPECT_EQ(voice.time(), 0.0);

  Voice silent(mixer);  // no clip: nothing to play
  silent.Play();
  EXPECT_FALSE(silent.isPlaying());
}

// A device clock the test moves by hand, one tick per frame.
class ManualClock final : public AudioDevice {
 public:
  uint64_t NowTicks() const override { return now; }
  uint64_t TicksPerSecond() const override { return 48000; }
  uint64_t now = 0;
};

class VoiceBetweenMixes : public ::testing::Test {
 protected:
  VoiceBetweenMixes() {
    mixer.SetClock(&clock);
    voice.SetClip(Ramp(48000));
  }
  ~VoiceBetweenMixes() override { mixer.SetClock(nullptr); }
  // Mixes one 480-frame buffer stamped at `ticks` and returns the first left sample, as a frame index.
  long MixAt(uint64_t ticks) {
    clock.now = ticks;
    mixer.Mix(buffer.data(), 480, ticks);
    return std::lround(buffer[0] * 48000.0f);
  }
  ManualClock clock;
  AudioMixer mixer;
  Voice voice{mixer};
  std::vector<float> buffer = std::vector<float>(960);
};

TEST_F(VoiceBetweenMixes, PositionGlidesOnTheDeviceClockUpToTheNextBufferAndNeverBack) {
  voice.Play();
  EXPECT_EQ(MixAt(0), 0);
  EXPECT_EQ(voice.timeSamples(), 0);
  clock.now = 240;
  EXPECT_EQ(voice.timeSamples(), 240);
  clock.now = 1000;  // the next callback is late: hold at the end of what was handed over
  EXPECT_EQ(voice.timeSamples(), 480);
  EXPECT_EQ(MixAt(1000), 480);
  clock.now = 1100;
  EXPECT_EQ(voice.timeSamples(), 580);
  EXPECT_EQ(MixAt(1150), 960);  // an early callback only moves the position forward
  EXPECT_EQ(voice.timeSamples(), 960);
  clock.now = 1000;  // a clock that steps back does not take the position with it
  EXPECT_EQ(voice.timeSamples(), 960);
}

TEST_F(VoiceBetweenMixes, PauseBetweenMixesResumesTheSoundWhereTheClockStopped) {
  voice.Play();
  MixAt(0);
  clock.now = 300;
  voice.Pause();
  EXPECT_EQ(voice.timeSamples(), 300);
  MixAt(480);
  MixAt(960);
  EXPECT_EQ(voice.timeSamples(), 300);
  voice.UnPause();
  EXPECT_EQ(MixAt(1440), 300);
}

TEST_F(VoiceBetweenMixes, SeekMovesTheSoundToTheFrameSet) {
  voice.Play();
  MixAt(0);
  voice.SetTimeSamples(12345);
  EXPECT_EQ(voice.timeSamples(), 12345);
  EXPECT_EQ(MixAt(480), 12345);
  clock.now = 480 + 100;
  EXPECT_EQ(voice.timeSamples(), 12445);
}

TEST_F(VoiceBetweenMixes, MixSumsPlayingVoicesWithTheirVolumeAndClips) {
  voice.Stop();
  Voice a(mixer), b(mixer), idle(mixer);
  a.SetClip(Constant(0.4f, 4800));
  a.SetVolume(0.5f);
  b.SetClip(Constant(0.3f, 4800));
  idle.SetClip(Constant(0.9f, 4800));
  a.Play();
  b.Play();
  MixAt(0);
  EXPECT_FLOAT_EQ(buffer[0], 0.5f);
  EXPECT_FLOAT_EQ(buffer[959], 0.5f);
  a.SetVolume(2.0f);  // clamped to 1: 0.4 + 0.3
  MixAt(480);
  EXPECT_FLOAT_EQ(buffer[1], 0.7f);
  idle.Play();  // 0.4 + 0.3 + 0.9 is held at -1 dBFS
  MixAt(960);
  EXPECT_FLOAT_EQ(buffer[0], PeakLimiter::kCeiling);
}

}  // namespace
}  // namespace engine
