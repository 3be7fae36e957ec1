/*
 * Rounds floats and passes vibration requests to one replaceable helper. The static Vibrate and
 * CancelVibrate calls go through Bridge(), which fills an empty slot with a DesktopVibrator, and
 * hand over kActivity. The desktop helper logs each call, and IsVibrating works out the motor's
 * state from the last logged call alone.
 */
#include "game/core/Utility.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/platform/Rumble.h"

namespace game {

namespace {
std::unique_ptr<VibrationBridge>& BridgeSlot() {
  static std::unique_ptr<VibrationBridge> bridge;
  return bridge;
}
}  // namespace

void Utility::ResetClassState() { BridgeSlot().reset(); }

void DesktopVibrator::vibrate(std::string_view activity, std::int64_t milliseconds) {
  // The tests short-circuit, so without a vibrator, or for zero or fewer milliseconds, the
  // controller is not touched but the call is still logged. The cap comes before the narrowing
  // cast, which would otherwise wrap 4294967296 to 0.
  const bool rumbled = hasVibrator && milliseconds > 0 &&
                       engine::Rumble::Play(static_cast<std::uint32_t>(std::min<std::int64_t>(milliseconds, UINT32_MAX)));
  Record({Kind::OneShot, activity, milliseconds, {}, -1, rumbled});
}

void DesktopVibrator::vibrate(std::string_view activity, std::span<const std::int64_t> pattern, int repeat) {
  Record({Kind::Pattern, activity, 0, {pattern.begin(), pattern.end()}, repeat});
}

void DesktopVibrator::cancelVibrate(std::string_view activity) {
  engine::Rumble::Stop();
  Record({Kind::Cancel, activity, 0, {}, -1});
}

void DesktopVibrator::Record(Call call) {
  // The constructor reserved this many entries, so dropping the oldest first keeps the push within
  // capacity.
  if (calls_.size() == kRecordedCalls) calls_.erase(calls_.begin());  // moves, never allocates
  calls_.push_back(std::move(call));
}

bool DesktopVibrator::IsVibrating(double secondsAfterLastCall) const {
  if (!hasVibrator || calls_.empty()) return false;
  const Call& last = calls_.back();
  double ms = secondsAfterLastCall * 1000;
  switch (last.kind) {
    case Kind::Cancel:
      return false;
    case Kind::OneShot:
      return ms >= 0 && ms < static_cast<double>(last.milliseconds);
    case Kind::Pattern: {
      const std::vector<std::int64_t>& p = last.pattern;
      const int size = static_cast<int>(p.size());
      if (ms < 0 || size == 0) return false;
      if (last.repeat >= size) return false;  // a phone refuses a repeat index past the pattern
      // Walk once through the pattern, then around its repeated tail.
      double start = 0;
      // Odd entries are on times. For {200, 50, 200, 50} at 220 ms, start reaches 200, then 250,
      // so the answer comes at i = 1: on.
      for (int i = 0; i < size; ++i) {
        start += static_cast<double>(p[static_cast<std::size_t>(i)]);
        if (ms < start) return i % 2 == 1;
      }
      if (last.repeat < 0) return false;
      double loop = 0;
      for (int i = last.repeat; i < size; ++i) loop += static_cast<double>(p[static_cast<std::size_t>(i)]);
      // A tail of zero length would make fmod divide by zero.
      if (loop <= 0) return false;
      double into = std::fmod(ms - start, loop);
      // The index counts from the whole pattern's start, so odd still means on. With repeat 0 and
      // a loop of 500, 720 ms is 220 into the loop: 20 after the first entry, -30 after the
      // second, so on.
      for (int i = last.repeat; i < size; ++i) {
        into -= static_cast<double>(p[static_cast<std::size_t>(i)]);
        if (into < 0) return i % 2 == 1;
      }
      return false;
    }
  }
  return false;
}

float Utility::Round(float num, int n) {
  const double scale = std::pow(10.0, n);
  const double s = static_cast<double>(num) * scale;
  const double below = std::floor(s);
  double rounded;
  // Only an exact half after scaling is a tie. For -2.5 below is -3, which is odd, so the result
  // is -2.
  if (s - below == 0.5) {
    rounded = std::fmod(below, 2.0) == 0 ? below : below + 1;
  } else {
    rounded = s >= 0 ? std::floor(s + 0.5) : std::ceil(s - 0.5);
  }
  return static_cast<float>(rounded / scale);
}

void Utility::Vibrate(std::int64_t milliseconds) { Bridge().vibrate(kActivity, milliseconds); }

void Utility::Vibrate(std::span<const std::int64_t> patten, int repeat) { Bridge().vibrate(kActivity, patten, repeat); }

void Utility::Vibrate(bool isopen) {
  static constexpr std::int64_t kPattern[] = {200, 50, 200, 50};
  if (isopen) {
    Vibrate(std::span<const std::int64_t>(kPattern), 0);
  } else {
    CancelVibrate();
  }
}

void Utility::CancelVibrate() { Bridge().cancelVibrate(kActivity); }

void Utility::DebugLog(std::string_view) {}

VibrationBridge& Utility::Bridge() {
  // A reference to the static slot, so the helper made here is kept for later calls.
  std::unique_ptr<VibrationBridge>& slot = BridgeSlot();
  if (!slot) slot = std::make_unique<DesktopVibrator>();
  return *slot;
}

void Utility::SetBridge(std::unique_ptr<VibrationBridge> bridge) { BridgeSlot() = std::move(bridge); }

}  // namespace game
