#pragma once
// Small shared helpers: rounding, and vibration through the device's vibration helper.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/GameConfig.h"

namespace game {

/// The device's vibration helper, reached with three calls that each take the current activity
/// first: "vibrate" (activity, milliseconds), "vibrate" (activity, pattern, repeat) and
/// "cancelVibrate" (activity).
class VibrationBridge {
 public:
  virtual ~VibrationBridge() = default;
  virtual void vibrate(std::string_view activity, std::int64_t milliseconds) = 0;
  /// `pattern` alternates off and on times in ms, starting with off; `repeat` is the index to loop
  /// from, −1 for once.
  virtual void vibrate(std::string_view activity, std::span<const std::int64_t> pattern, int repeat) = 0;
  virtual void cancelVibrate(std::string_view activity) = 0;
};

/// The desktop's vibration helper: a one-shot vibration rumbles the first connected game
/// controller (engine::Rumble) and a cancel stops it; without a controller the request is only
/// recorded. It keeps the state a phone's vibrator would (how long it buzzes, whether a pattern
/// loops) and records every call. Tests configure whether the device has a vibrator and read the
/// most recent calls back; the log is bounded, so a long run never grows it.
class DesktopVibrator : public VibrationBridge {
 public:
  enum class Kind { OneShot, Pattern, Cancel };
  struct Call {
    Kind kind;
    std::string_view activity;  ///< kept as given: callers pass a name that outlives the vibrator
    std::int64_t milliseconds = 0;      ///< OneShot
    std::vector<std::int64_t> pattern;  ///< Pattern
    int repeat = -1;                    ///< Pattern
    bool rumbled = false;               ///< OneShot: a game controller took it
  };

  /// A device without a vibrator takes the calls and never buzzes (as a phone without one).
  bool hasVibrator = true;

  static constexpr std::size_t kRecordedCalls = 256;

  DesktopVibrator() { calls_.reserve(kRecordedCalls); }

  void vibrate(std::string_view activity, std::int64_t milliseconds) override;
  void vibrate(std::string_view activity, std::span<const std::int64_t> pattern, int repeat) override;
  void cancelVibrate(std::string_view activity) override;

  /// The last kRecordedCalls calls received, oldest first.
  const std::vector<Call>& calls() const { return calls_; }
  /// Whether the motor runs `secondsAfterLastCall` seconds after the last call (no call: false).
  bool IsVibrating(double secondsAfterLastCall) const;

 private:
  void Record(Call call);

  std::vector<Call> calls_;
};

class Utility {
 public:
  /// Rounds `num` to `n` decimals, ties to the even neighbour: Round(2.5, 0) is 2, Round(3.5, 0) 4.
  static float Round(float num, int n);

  /// Asks the vibration helper to vibrate for `milliseconds`.
  static void Vibrate(std::int64_t milliseconds);
  /// Asks the vibration helper to vibrate `patten` (ms) from `repeat` on (−1: once).
  static void Vibrate(std::span<const std::int64_t> patten, int repeat);
  /// On: the pattern 200, 50, 200, 50 ms repeated from its start; off: cancels vibration.
  static void Vibrate(bool isopen);
  /// Stops vibration.
  static void CancelVibrate();
  /// Does nothing (kept for callers).
  static void DebugLog(std::string_view s);

  /// The helper in use: a DesktopVibrator until replaced; lives until the next reset.
  static VibrationBridge& Bridge();
  /// Replaces the helper (tests install their own DesktopVibrator to read its calls).
  static void SetBridge(std::unique_ptr<VibrationBridge> bridge);
  /// Drops the helper in use (a class-wide reset).
  static void ResetClassState();
  /// The activity passed first to every call.
  static constexpr std::string_view kActivity = GameConfig::packName;
};

}  // namespace game
