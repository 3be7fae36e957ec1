/*
 * One PCG32 generator, seeded with a fixed default on first use, feeds all the random helpers. The
 * same seed and order of calls therefore repeat the same results.
 */
#include "engine/core/Random.h"

namespace engine {
namespace {
struct Pcg32 {
  std::uint64_t state = 0, increment = 0;
  void Seed(std::uint64_t seed) {
    state = 0;
    // The low bit keeps the increment odd, which the generator needs for its full period.
    increment = (seed << 1u) | 1u;
    Next();
    state += seed;
    Next();
  }
  std::uint32_t Next() {
    const std::uint64_t old = state;
    state = old * 6364136223846793005ULL + increment;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    // The mask turns a shift by 32, undefined when rot is 0, into a shift by 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  }
};
Pcg32& Generator() {
  static Pcg32 generator = [] {
    Pcg32 g;
    g.Seed(Random::kDefaultSeed);
    return g;
  }();
  return generator;
}
}  // namespace

void Random::Seed(std::uint64_t seed) { Generator().Seed(seed); }
std::uint32_t Random::NextUInt() { return Generator().Next(); }
// Keeps 24 bits, which a float holds exactly, so the result stays below 1.
float Random::Value() { return static_cast<float>(NextUInt() >> 8) * (1.0f / 16777216.0f); }

float Random::Range(float min, float max) {
  // Dividing by 2^24 - 1 instead lets the top draw reach max.
  return min + (max - min) * (static_cast<float>(NextUInt() >> 8) * (1.0f / 16777215.0f));
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  // 64-bit arithmetic keeps wide ranges from overflowing; max is excluded, so Range(0, 3) gives 0
  // to 2.
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  return static_cast<int>(min + static_cast<std::int64_t>(NextUInt() % span));
}

Vec3 Random::InsideUnitSphere() {
  // Points of the cube [-1, 1]^3 outside the ball are drawn again (about one in two).
  for (;;) {
    const Vec3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
  }
}

}  // namespace engine
