#pragma once
// Rounds of frames for the frame benchmarks: run a frame function a number of times, count the heap
// allocations and the time it took, and register that as one manually timed benchmark.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/support/HeapCounter.h"

namespace bench {

/// What one round of frames cost.
struct Round {
  long allocations = 0;
  double seconds = 0;
  int frames = 0;
};

/// Runs `frame` `frames` times and counts what it cost.
inline Round Measure(void (*frame)(), int frames) {
  const long before = HeapAllocations();
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) frame();
  const auto t1 = std::chrono::steady_clock::now();
  return {HeapAllocations() - before, std::chrono::duration<double>(t1 - t0).count(), frames};
}

/// Registers `name`: one round of `frames` frames, kept in `into`, reporting its allocations and
/// its nanoseconds per frame divided by `unitsPerFrame` under `perUnit`.
inline void RegisterRound(const char* name, Round& into, void (*frame)(), int frames, const char* perUnit,
                          double unitsPerFrame = 1) {
  benchmark::RegisterBenchmark(name,
                               [&into, frame, frames, perUnit, unitsPerFrame](benchmark::State& state) {
                                 for (auto _ : state) {
                                   into = Measure(frame, frames);
                                   state.SetIterationTime(into.seconds);
                                 }
                                 state.counters["allocs_per_round"] = static_cast<double>(into.allocations);
                                 state.counters[perUnit] = into.seconds * 1e9 / (into.frames * unitsPerFrame);
                               })
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
}

/// The frames of a warm round: the first argument left after the benchmark flags, 6000 without
/// one; not positive (after a usage line naming `program`) when it is not a positive number.
inline int WarmFrames(int argc, char** argv, const char* program) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 6000;
  if (frames <= 0) std::fprintf(stderr, "usage: %s [benchmark flags] [frames > 0]\n", program);
  return frames;
}

}  // namespace bench
