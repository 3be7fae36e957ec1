// The master bus: what the mixer hands the device when the voices sum above full scale, and that
// a mix under the ceiling reaches it untouched.
#include "engine/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Voice.h"

namespace engine {
namespace {

constexpr int kRate = 48000;
constexpr int kBuffer = 480;
const float kMinusOneDb = static_cast<float>(std::pow(10.0, -1.0 / 20.0));

// A stereo tone at `hz`; the right channel is a quarter period later, so the channels differ.
std::vector<float> Tone(double hz, double amplitude, int frames) {
  std::vector<float> pcm(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    const double phase = 2 * std::numbers::pi * hz * i / kRate;
    pcm[2 * static_cast<size_t>(i)] = static_cast<float>(amplitude * std::sin(phase));
    pcm[2 * static_cast<size_t>(i) + 1] = static_cast<float>(amplitude * std::sin(phase + std::numbers::pi / 2));
  }
  return pcm;
}

// Two voices of the given tones mixed buffer by buffer; also the plain sum of their samples.
struct TwoVoiceMix {
  TwoVoiceMix(std::vector<float> a, std::vector<float> b) : sum(a.size()) {
    for (size_t i = 0; i < sum.size(); ++i) sum[i] = (0.0f + a[i]) + b[i];  // the mixer's order
    const int frames = static_cast<int>(a.size() / 2);
    first.SetClip(AudioClip::FromSamples(a, 2, kRate, "a"));
    second.SetClip(AudioClip::FromSamples(b, 2, kRate, "b"));
    first.Play();
    second.Play();
    out.resize(sum.size());
    for (int at = 0; at < frames; at += kBuffer) mixer.Mix(out.data() + 2 * at, std::min(kBuffer, frames - at), 0);
  }
  AudioMixer mixer;
  Voice first{mixer};
  Voice second{mixer};
  std::vector<float> sum;  // what the voices add up to
  std::vector<float> out;  // what the device gets
};

// Loud and quiet parts of one signal: `loudFrames` of a pair of full-scale tones, then the same
// tones at a level whose sum stays under the ceiling.
std::vector<float> Section(double hz, int loudFrames, int quietFrames) {
  std::vector<float> loud = Tone(hz, 1.0, loudFrames + quietFrames);
  for (size_t i = static_cast<size_t>(loudFrames) * 2; i < loud.size(); ++i) loud[i] *= 0.4f;
  return loud;
}

double MaxStep(const std::vector<float>& pcm, size_t from, size_t to) {
  double step = 0;
  for (size_t i = std::max<size_t>(from, 2); i < to; ++i) step = std::max(step, std::fabs(double(pcm[i]) - pcm[i - 2]));
  return step;
}

TEST(AudioMixerTest, AMixUnderTheCeilingReachesTheDeviceBitForBit) {
  // Together they peak just under -1 dBFS.
  TwoVoiceMix mix(Tone(440, 0.5, kRate / 2), Tone(550, 0.39, kRate / 2));
  const float peak = std::abs(*std::max_element(mix.sum.begin(), mix.sum.end(),
                                                [](float x, float y) { return std::abs(x) < std::abs(y); }));
  ASSERT_GT(peak, 0.85f);
  ASSERT_LT(peak, kMinusOneDb);
  for (size_t i = 0; i < mix.sum.size(); ++i) ASSERT_EQ(mix.out[i], mix.sum[i]) << "sample " << i;
}

TEST(AudioMixerTest, ALoudSumIsScaledUnderTheCeilingAndRecovers) {
  // Half a second of two full-scale tones (their sum peaks near 2), then 1.5 s of them at 0.4.
  const int loud = kRate / 2;
  TwoVoiceMix mix(Section(440, loud, kRate * 3 / 2), Section(554, loud, kRate * 3 / 2));
  const size_t loudEnd = static_cast<size_t>(loud) * 2;

  // Every frame is its sum scaled by one gain for both channels: nothing is cut off sample by
  // sample, and the peak stays at or under -1 dBFS.
  float peak = 0;
  int atCeiling = 0;
  for (size_t i = 0; i < loudEnd; i += 2) {
    const float l = mix.sum[i], r = mix.sum[i + 1];
    const float pivot = std::abs(l) > std::abs(r) ? l : r;
    if (std::abs(pivot) < 1e-3f) continue;  // silent here: no gain to read off
    const double gain = (std::abs(l) > std::abs(r) ? mix.out[i] : mix.out[i + 1]) / double(pivot);
    ASSERT_GT(gain, 0.3) << "frame " << i / 2;
    ASSERT_LE(gain, 1.0) << "frame " << i / 2;
    ASSERT_NEAR(mix.out[i], l * gain, 1e-6) << "frame " << i / 2;
    ASSERT_NEAR(mix.out[i + 1], r * gain, 1e-6) << "frame " << i / 2;
    peak = std::max({peak, std::abs(mix.out[i]), std::abs(mix.out[i + 1])});
    if (std::max(std::abs(mix.out[i]), std::abs(mix.out[i + 1])) >= kMinusOneDb * 0.9999f) ++atCeiling;
  }
  EXPECT_LE(peak, kMinusOneDb);
  EXPECT_GT(peak, kMinusOneDb * 0.99f);
  // Only frames that set a new peak touch the ceiling: a few hundred of 24 000 (cutting at 1
  // flattens over a third of the samples).
  EXPECT_LT(atCeiling, loud / 50);

  // No spike: the largest step between neighbouring samples is no bigger than the sum's own,
  // scaled down, as it is when full-scale sums are cut off at 1.
  std::vector<float> cut(mix.sum);
  for (float& x : cut) x = std::clamp(x, -1.0f, 1.0f);
  EXPECT_LE(MaxStep(mix.out, 0, loudEnd), MaxStep(cut, 0, loudEnd));

  // The gain comes back to unity within a second of the loud part's end: from then on the quiet
  // part passes bit for bit.
  for (size_t i = loudEnd + 2 * static_cast<size_t>(kRate); i < mix.sum.size(); ++i) {
    ASSERT_EQ(mix.out[i], mix.sum[i]) << "sample " << i;
  }
}

}  // namespace
}  // namespace engine
