#include "tools/music/MixBus.h"

#include "tools/music/Dsp.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <deque>

namespace tools::music {
namespace {

double DbToGain(double db) { return std::pow(10.0, db / 20.0); }
double Coefficient(double ms) { return std::exp(-1000.0 / (ms * kSampleRate)); }

/// Gain per frame that keeps every frame's `need` (the largest magnitude the gain must bring
/// under the ceiling) below `ceiling`: the smallest gain needed within a short look-ahead,
/// released slowly, the drop spread over the look-ahead so it never clicks.
std::vector<double> LimiterGain(const std::vector<double>& need, double ceiling) {
  constexpr size_t kLookahead = 96;  // 2 ms
  const double release = Coefficient(120);
  const size_t n = need.size();
  std::vector<double> wanted(n);
  for (size_t i = 0; i < n; ++i) wanted[i] = need[i] > ceiling ? ceiling / need[i] : 1.0;
  // The smallest wanted gain from here to the look-ahead's end (a sliding minimum).
  std::vector<double> ahead(n);
  std::deque<size_t> window;
  for (size_t j = n; j-- > 0;) {
    while (!window.empty() && wanted[window.back()] >= wanted[j]) window.pop_back();
    window.push_back(j);
    while (window.front() > j + kLookahead) window.pop_front();
    ahead[j] = wanted[window.front()];
  }
  double held = 1.0;
  for (size_t i = 0; i < n; ++i) {
    held = std::min(ahead[i], held * release + (1.0 - release));
    ahead[i] = held;
  }
  // Averaging over the look-ahead spreads each drop over it; the average at a peak only holds
  // gains at or below the one that peak needs.
  std::vector<double> gain(n);
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    sum += ahead[i];
    if (i >= kLookahead) sum -= ahead[i - kLookahead];
    gain[i] = std::min(ahead[i], sum / static_cast<double>(std::min(i + 1, kLookahead)));
  }
  return gain;
}

/// Gain per frame of an RMS compressor following `power` (mean square per frame).
std::vector<double> CompressorGain(const std::vector<double>& power, double thresholdDb, double ratio, double attackMs,
                                   double releaseMs) {
  const double detector = Coefficient(20);
  const double attack = Coefficient(attackMs), release = Coefficient(releaseMs);
  std::vector<double> gain(power.size());
  double level = 0, reductionDb = 0;
  for (size_t i = 0; i < power.size(); ++i) {
    level = detector * level + (1 - detector) * power[i];
    const double db = 10 * std::log10(level + 1e-12);
    const double target = db > thresholdDb ? (db - thresholdDb) * (1 - 1 / ratio) : 0.0;
    const double coefficient = target > reductionDb ? attack : release;
    reductionDb = coefficient * reductionDb + (1 - coefficient) * target;
    gain[i] = DbToGain(-reductionDb);
  }
  return gain;
}

void ApplyGain(std::vector<float>& band, std::vector<float>& voice, const std::vector<double>& gain) {
  for (size_t i = 0; i < gain.size(); ++i) {
    band[2 * i] = static_cast<float>(band[2 * i] * gain[i]);
    band[2 * i + 1] = static_cast<float>(band[2 * i + 1] * gain[i]);
    voice[i] = static_cast<float>(voice[i] * gain[i]);
  }
}

}  // namespace

Loudness Measure(std::span<const float> samples, int channels) {
  Loudness result;
  ebur128_state* state = ebur128_init(static_cast<unsigned>(channels), kSampleRate, EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK);
  if (!state) return result;
  ebur128_add_frames_float(state, samples.data(), samples.size() / static_cast<size_t>(channels));
  double lufs = -70;
  if (ebur128_loudness_global(state, &lufs) == EBUR128_SUCCESS && std::isfinite(lufs)) result.lufs = lufs;
  double peak = 0;
  for (int c = 0; c < channels; ++c) {
    double channelPeak = 0;
    ebur128_sample_peak(state, static_cast<unsigned>(c), &channelPeak);
    peak = std::max(peak, channelPeak);
  }
  result.peakDb = peak > 0 ? 20 * std::log10(peak) : -120;
  ebur128_destroy(&state);
  return result;
}

void CompressBus(std::vector<float>& stereo, double thresholdDb, double ratio, double attackMs, double releaseMs) {
  const size_t frames = stereo.size() / 2;
  std::vector<double> power(frames);
  for (size_t i = 0; i < frames; ++i)
    power[i] = 0.5 * (double(stereo[2 * i]) * stereo[2 * i] + double(stereo[2 * i + 1]) * stereo[2 * i + 1]);
  const std::vector<double> gain = CompressorGain(power, thresholdDb, ratio, attackMs, releaseMs);
  for (size_t i = 0; i < frames; ++i) {
    stereo[2 * i] = static_cast<float>(stereo[2 * i] * gain[i]);
    stereo[2 * i + 1] = static_cast<float>(stereo[2 * i + 1] * gain[i]);
  }
}

void Echo(std::vector<float>& mono, double delayMs, double feedback, double mix) {
  const size_t delay = static_cast<size_t>(std::llround(delayMs * kSampleRate / 1000.0));
  std::vector<double> line(delay, 0.0);
  double dark = 0;
  const double smoothing = 1.0 - std::exp(-2 * std::numbers::pi * 3500.0 / kSampleRate);
  for (size_t i = 0; i < mono.size(); ++i) {
    const size_t at = i % delay;
    const double repeat = line[at];
    dark += smoothing * (repeat - dark);
    line[at] = mono[i] + feedback * dark;
    mono[i] = static_cast<float>(mono[i] + mix * dark);
  }
}

void Gain(std::vector<float>& samples, double db) {
  const double gain = DbToGain(db);
  for (float& s : samples) s = static_cast<float>(s * gain);
}

std::vector<float> SumTracks(std::span<const float> band, std::span<const float> voice) {
  std::vector<float> sum(band.begin(), band.end());
  for (size_t i = 0; i < voice.size() && 2 * i + 1 < sum.size(); ++i) {
    sum[2 * i] += voice[i];
    sum[2 * i + 1] += voice[i];
  }
  return sum;
}

void MasterLinked(std::vector<float>& band, std::vector<float>& voice, double targetLufs, double ceilingDb) {
  const size_t frames = voice.size();
  // Bring the sum near the target, then let the linked compressor hold its louder moments.
  double db = targetLufs - Measure(SumTracks(band, voice), 2).lufs;
  Gain(band, db);
  Gain(voice, db);
  {
    const std::vector<float> sum = SumTracks(band, voice);
    std::vector<double> power(frames);
    for (size_t i = 0; i < frames; ++i) power[i] = 0.5 * (double(sum[2 * i]) * sum[2 * i] + double(sum[2 * i + 1]) * sum[2 * i + 1]);
    ApplyGain(band, voice, CompressorGain(power, targetLufs + 1.0, 2.5, 8, 180));
  }
  // The limiter lowers the loudness a little; find the gain before it that lands on the target.
  const std::vector<float> bandIn = band, voiceIn = voice;
  const double ceiling = DbToGain(ceilingDb);
  db = targetLufs - Measure(SumTracks(band, voice), 2).lufs;
  for (int round = 0; round < 4; ++round) {
    band = bandIn;
    voice = voiceIn;
    Gain(band, db);
    Gain(voice, db);
    std::vector<double> need(frames);
    for (size_t i = 0; i < frames; ++i) {
      const double l = band[2 * i], r = band[2 * i + 1], v = voice[i];
      need[i] = std::max({std::fabs(l + v), std::fabs(r + v), std::fabs(l), std::fabs(r), std::fabs(v)});
    }
    ApplyGain(band, voice, LimiterGain(need, ceiling));
    const double miss = targetLufs - Measure(SumTracks(band, voice), 2).lufs;
    if (std::fabs(miss) < 0.05) break;
    db += miss;
  }
}

}  // namespace tools::music
