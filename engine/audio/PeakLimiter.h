#pragma once
// The master bus's peak limiter: keeps the summed mix at or under a ceiling of -1 dBFS by one gain
// shared by both channels. A mix that stays under the ceiling passes bit for bit. The gain drops on
// the very frame that would pass the ceiling (no look-ahead, so the song clock keeps its place),
// holds for a few milliseconds, so that the next peaks of a loud stretch find it already down,
// and comes back to unity with an exponential release. Allocates nothing; one per mixer, run by
// the thread that mixes.
namespace engine {

class PeakLimiter {
 public:
  /// The highest output sample magnitude: -1 dBFS.
  static constexpr float kCeiling = 0.891250938f;
  /// How long the gain stays where the last peak put it, in seconds.
  static constexpr double kHoldSeconds = 0.01;
  /// Time constant of the release toward unity gain after the hold, in seconds.
  static constexpr double kReleaseSeconds = 0.05;

  PeakLimiter();

  /// Limits `frames` interleaved stereo frames in place.
  void Process(float* interleaved, int frames);

 private:
  double gain_ = 1.0;
  int held_ = 0;        ///< frames the gain has been held since the last peak
  double releaseKeep_;  ///< share of the gain reduction kept from one frame to the next
};

}  // namespace engine
