#pragma once
// Proposes the audio offset from the player's taps against the calibration clip's beats: each tap
// is read as its distance to the nearest beat, and the median of the latest taps, in whole
// milliseconds, is the offset to save. The median lets a few stray taps (a missed beat, a double
// tap) pass without moving the proposal.
#include <array>

namespace game {

class TapCalibration {
 public:
  /// The clip "soundTest": a click every kBeatSeconds from 0 (the first one at the clip's start)
  /// through kClipSeconds, looping; a restart of the clip keeps the beats on this grid.
  static constexpr double kBeatSeconds = 0.5;
  static constexpr double kClipSeconds = 8.0;
  /// Taps needed before there is a proposal, and how many of the latest ones it is taken over.
  static constexpr int kNeeded = 8;
  static constexpr int kKept = 16;
  /// The range of the saved offset, in milliseconds.
  static constexpr int kLimit = 200;

  /// Takes a tap made when the clip was at `clipSeconds`.
  void Tap(double clipSeconds);
  /// Forgets every tap.
  void Clear();
  /// Taps taken since the last Clear (also beyond kKept).
  int Count() const { return count_; }
  bool HasProposal() const { return count_ >= kNeeded; }
  /// The median of (tap − nearest beat) over the kept taps, rounded to whole milliseconds and
  /// clamped to ±kLimit; 0 without a proposal.
  int Proposal() const;

  /// How far `clipSeconds` lies from its nearest beat, in milliseconds (late is positive).
  static double OffsetMs(double clipSeconds);

 private:
  std::array<double, kKept> offsets_{};
  int count_ = 0;
};

}  // namespace game
