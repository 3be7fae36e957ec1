#pragma once
// Runs the frame loop without a window: a virtual clock with a fixed frame step, a seeded random
// source, and the engine's headless flag (engine modules then render nothing and use a virtual
// audio device). Tests, benchmarks and `--headless` drive frames through it. While a network
// transfer is in flight (engine::Transfers) each frame takes at least its step of real time.
#include <chrono>
#include <cstdint>
#include <functional>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"

namespace engine {

class HeadlessDriver {
 public:
  struct Options {
    double frameStep = 1.0 / 60;
    std::uint64_t seed = Random::kDefaultSeed;
  };

  /// Installs a VirtualClock and seeds Random; the engine keeps them after the driver goes away
  /// (until the next reset or clock change).
  HeadlessDriver();
  explicit HeadlessDriver(Options options);

  /// Changes the frame step (seconds, e.g. 1/240) from the next frame on.
  void SetFrameStep(double seconds);
  double frameStep() const;
  /// Runs `frames` frames.
  void Step(int frames = 1);
  /// Runs frames until `done()` holds after a frame (true) or `maxFrames` ran (false).
  bool RunUntil(const std::function<bool()>& done, int maxFrames);
  /// Runs frames until at least `seconds` of virtual time have passed.
  void RunFor(double seconds);
  /// Virtual seconds since the driver started.
  double now() const;

 private:
  /// One frame, first waiting out the rest of the previous frame's step while a transfer is in flight.
  void Frame();

  VirtualClock* clock_;  // owned by the engine
  std::chrono::steady_clock::time_point lastFrame_{};
};

}  // namespace engine
