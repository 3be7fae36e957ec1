#include "engine/audio/PeakLimiter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/audio/AudioFormat.h"

namespace engine {
namespace {

// A reduction this small is inaudible; below it the gain snaps to exactly 1 so that a quiet mix
// passes untouched instead of creeping toward unity for ever.
constexpr double kUnitySnap = 1e-6;
constexpr int kHoldFrames = static_cast<int>(PeakLimiter::kHoldSeconds * kMixRate);

}  // namespace

PeakLimiter::PeakLimiter() : releaseKeep_(std::exp(-1.0 / (kReleaseSeconds * kMixRate))) {}

void PeakLimiter::Process(float* interleaved, int frames) {
  static_assert(kMixChannels == 2, "the limiter links a stereo pair");
  if (gain_ == 1.0) {
    // The usual buffer: at unity and under the ceiling there is nothing to do.
    float peak = 0;
    const std::ptrdiff_t samples = static_cast<std::ptrdiff_t>(frames) * kMixChannels;
    for (std::ptrdiff_t i = 0; i < samples; ++i) peak = std::max(peak, std::fabs(interleaved[i]));
    if (peak <= kCeiling) return;
  }
  constexpr double ceiling = kCeiling;
  double gain = gain_;
  int held = held_;
  for (int i = 0; i < frames; ++i) {
    float* frame = interleaved + static_cast<std::ptrdiff_t>(i) * kMixChannels;
    const double peak = std::max(std::fabs(frame[0]), std::fabs(frame[1]));
    if (gain < 1.0 && ++held > kHoldFrames) {
      gain = 1.0 - (1.0 - gain) * releaseKeep_;
      if (1.0 - gain < kUnitySnap) gain = 1.0;
    }
    // The frame is scaled to the ceiling at most; rounding the product to float cannot pass it,
    // since the ceiling is itself a float.
    if (peak * gain > ceiling) {
      gain = ceiling / peak;
      held = 0;
    }
    if (gain == 1.0) continue;
    frame[0] = static_cast<float>(frame[0] * gain);
    frame[1] = static_cast<float>(frame[1] * gain);
  }
  gain_ = gain;
  held_ = held;
}

}  // namespace engine
