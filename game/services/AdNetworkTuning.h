#pragma once
// How the ad networks' stand-ins behave, from the settings: the load latency `ad_latency_ms`
// (unscaled game time), the failure rate `ad_fail_rate` (a fraction "0" to "1", e.g. "0.25"), the
// seed of their random streams `ad_seed`, and `ad_show_seconds`, how long a shown ad counts down
// before its reward or its close button.
#include <cstdint>
#include <random>

namespace game {

struct AdNetworkTuning {
  static float LatencySeconds();
  /// The failure rate; a malformed value is logged as an error and 0 is used.
  static double FailRate();
  static float ShowSeconds();
  static bool Offline();

  /// A stream of load outcomes of its own (each network has one), seeded with `ad_seed` at its
  /// first draw after a reset.
  class Draws {
   public:
    /// True when the next load fails.
    bool NextFails();
    void Reset() { seeded_ = false; }

   private:
    std::mt19937 generator_;
    bool seeded_ = false;
  };
};

}  // namespace game
