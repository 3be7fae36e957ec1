#pragma once
// The engine's random source: one seeded generator (PCG32), so a headless run with the same seed
// repeats its shakes and drifting props. Main thread only. Engine resets reseed it with the
// default seed.
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class Random {
 public:
  static constexpr std::uint64_t kDefaultSeed = 0x5eed;

  static void Seed(std::uint64_t seed);
  /// Uniform 32-bit value.
  static std::uint32_t NextUInt();
  /// Uniform in [0, 1).
  static float Value();
  /// Uniform in [min, max] for floats.
  static float Range(float min, float max);
  /// Uniform in [min, max) for integers; min when max <= min.
  static int Range(int min, int max);
  /// A point uniform inside the ball of radius 1 (a camera shake's offset).
  static Vec3 InsideUnitSphere();
};

}  // namespace engine
