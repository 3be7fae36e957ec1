/*
 * Stores each tap as its signed distance to the beat grid and works out the proposed offset from
 * that buffer on request.
 */
#include "game/ui/TapCalibration.h"

#include <algorithm>
#include <cmath>

namespace game {

// A tap at 1.04 s is nearest to beat 1.0 and gives +40 ms.
double TapCalibration::OffsetMs(double clipSeconds) {
  const double nearest = std::round(clipSeconds / kBeatSeconds) * kBeatSeconds;
  return (clipSeconds - nearest) * 1000.0;
}

void TapCalibration::Tap(double clipSeconds) {
  // The slot wraps, so the 17th tap overwrites the first.
  offsets_[static_cast<std::size_t>(count_ % kKept)] = OffsetMs(clipSeconds);
  ++count_;
}

void TapCalibration::Clear() { count_ = 0; }

int TapCalibration::Proposal() const {
  if (!HasProposal()) return 0;
  const int n = std::min(count_, kKept);
  // Sorts a copy, because the buffer's order decides which tap is overwritten next.
  std::array<double, kKept> sorted = offsets_;
  std::sort(sorted.begin(), sorted.begin() + n);
  const double median = n % 2 ? sorted[static_cast<std::size_t>(n / 2)]
                              : (sorted[static_cast<std::size_t>(n / 2 - 1)] + sorted[static_cast<std::size_t>(n / 2)]) / 2;
  return std::clamp(static_cast<int>(std::lround(median)), -kLimit, kLimit);
}

}  // namespace game
