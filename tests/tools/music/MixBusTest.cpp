// The linked master brings the sum of the two tracks to its loudness with no sample of the sum
// or of either track over the ceiling, and treats both tracks alike.
#include "tools/music/MixBus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tools::music {
namespace {

TEST(MixBus, LinkedMasterReachesTheLoudnessUnderTheCeilingWithOneGainForBothTracks) {
  constexpr size_t kFrames = 48000 * 6;
  std::vector<float> band(2 * kFrames), voice(kFrames);
  for (size_t i = 0; i < kFrames; ++i) {
    const double t = static_cast<double>(i) / 48000;
    // A quiet chord with sharp loud hits every half second, and a voice that comes and goes.
    const double hit = std::fmod(t, 0.5) < 0.01 ? 0.9 : 0.0;
    band[2 * i] = static_cast<float>(0.05 * std::sin(2 * std::numbers::pi * 220 * t) + hit);
    band[2 * i + 1] = static_cast<float>(0.05 * std::sin(2 * std::numbers::pi * 330 * t) + hit);
    voice[i] = static_cast<float>((std::fmod(t, 2.0) < 1.0 ? 0.04 : 0.0) * std::sin(2 * std::numbers::pi * 440 * t));
  }
  const std::vector<float> bandIn = band, voiceIn = voice;
  MasterLinked(band, voice, -14, -2);

  const Loudness sum = Measure(SumTracks(band, voice), 2);
  EXPECT_NEAR(sum.lufs, -14, 0.1);
  EXPECT_LE(sum.peakDb, -2 + 1e-3);
  EXPECT_LE(Measure(band, 2).peakDb, -2 + 1e-3);
  // Wherever both tracks sound, each frame of both was scaled by the same gain.
  for (size_t i = 1000; i < kFrames; i += 997) {
    if (std::fabs(voiceIn[i]) < 1e-3 || std::fabs(bandIn[2 * i]) < 1e-3) continue;
    EXPECT_NEAR(band[2 * i] / bandIn[2 * i], voice[i] / voiceIn[i], 1e-3) << "frame " << i;
  }
}

TEST(MixBus, MeasureReadsTheReferenceToneAsTheLoudnessStandardDoes) {
  // A 1 kHz sine peaking at -20 dBFS on both channels reads -20 LUFS.
  std::vector<float> tone(2 * 48000 * 4);
  for (size_t i = 0; i < tone.size() / 2; ++i)
    tone[2 * i] = tone[2 * i + 1] = static_cast<float>(0.1 * std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(i) / 48000));
  const Loudness loudness = Measure(tone, 2);
  EXPECT_NEAR(loudness.lufs, -20.0, 0.2);
  EXPECT_NEAR(loudness.peakDb, -20, 0.01);
}

}  // namespace
}  // namespace tools::music
