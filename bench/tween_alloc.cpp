// Heap allocations and time while starting tweens during play. The first round starts them on a
// cold pool (the baseline: records and lists are made); the rounds after it reuse the records, and
// should allocate nothing. Each round is one benchmark of one iteration, run in the order
// registered (a cold round only exists once per process), timed by hand around the round alone.
//   bench_tween_alloc [benchmark flags] [count, default 10000]
#include <benchmark/benchmark.h>

#include "bench/support/HeapCounter.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>

#include "engine/core/ObjectPool.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"


namespace {

using engine::Tween;
using engine::TweenTarget;

float values[4];

struct Round {
  std::size_t allocations = 0;
  double seconds = 0;
  double nanosecondsPerStart = 0;
};

// Every round's figures by benchmark name, for the table printed after the run.
std::map<std::string, Round> results;

template <class Work>
Round Measure(int count, Work work) {
  const auto before = static_cast<std::size_t>(bench::HeapAllocations());
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) work(i);
  const auto t1 = std::chrono::steady_clock::now();
  Round r;
  r.allocations = static_cast<std::size_t>(bench::HeapAllocations()) - before;
  r.seconds = std::chrono::duration<double>(t1 - t0).count();
  r.nanosecondsPerStart = r.seconds * 1e9 / count;
  return r;
}

void StartTween(int i) {
  float* v = &values[i & 3];
  Tween::To(
      TweenTarget::Of(v), [v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 0.5f)
      .SetEase(engine::Ease::OutBack)
      .SetLoops(2, engine::LoopType::Yoyo)
      .OnComplete([i] { values[i & 3] += 0.0f; });
}

void StartSequence(int i) {
  float* v = &values[i & 3];
  auto piece = [v](float end) {
    return Tween::To(
        TweenTarget::Of(v), [v] { return *v; }, [v](float x) { *v = x; }, end, 0.3f);
  };
  engine::Sequence::Create().Append(piece(0.3f)).Append(piece(0.0f)).SetLoops(2).OnComplete([] {});
}

// One frame of every live tween, timed per tween.
Round StepOnce(int count) {
  Round r = Measure(1, [](int) { Tween::StepAll(1.0f / 60, 1.0f / 60); });
  r.nanosecondsPerStart = r.seconds * 1e9 / count;
  return r;
}

struct Item {
  float x[8];
};
engine::ObjectPool<Item> pool(256);

void PoolCycle(int) {
  Item* out[64];
  for (Item*& item : out) item = pool.Get();
  for (Item* item : out) pool.Put(item);
}

// Registers one round: `work` measures it; `after` tidies up outside the timing (kills tweens).
template <class Work>
void Register(const std::string& name, Work work, bool killAfter) {
  benchmark::RegisterBenchmark(name.c_str(),
                               [name, work, killAfter](benchmark::State& state) {
                                 for (auto _ : state) {
                                   const Round r = work();
                                   state.SetIterationTime(r.seconds);
                                   results[name] = r;
                                 }
                                 if (killAfter) Tween::KillAll();
                                 const Round& r = results[name];
                                 state.counters["allocs_per_round"] = static_cast<double>(r.allocations);
                                 state.counters["ns_per_start"] = r.nanosecondsPerStart;
                               })
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
}

void PrintRow(const char* what, const std::string& name) {
  const Round& cold = results[name + "/cold"];
  const Round& warm = results[name + "/warm"];
  const std::string ratio =
      warm.nanosecondsPerStart > 0 ? std::to_string(cold.nanosecondsPerStart / warm.nanosecondsPerStart) : "-";
  std::printf("%-22s cold %7zu allocs %8.1f ns   warm %7zu allocs %8.1f ns   cold/warm %s\n", what, cold.allocations,
              cold.nanosecondsPerStart, warm.allocations, warm.nanosecondsPerStart, ratio.c_str());
}

}  // namespace

// Generated from the modules the benchmark links (vantu_link_registrations in cmake/Modules.cmake).
void vantu_register_linked_modules();

int main(int argc, char** argv) {
  vantu_register_linked_modules();
  benchmark::Initialize(&argc, argv);
  const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
  if (count <= 0) {
    std::fprintf(stderr, "usage: bench_tween_alloc [benchmark flags] [count > 0]\n");
    return 1;
  }

  auto starts = [count](void (*start)(int)) { return [count, start] { return Measure(count, start); }; };
  auto step = [count] { return StepOnce(count); };
  auto cycles = [count] { return Measure(count / 64 + 1, PoolCycle); };
  Register("tween_start/cold", starts(StartTween), false);
  Register("tween_step/cold", step, true);
  Register("tween_start/warm", starts(StartTween), false);
  Register("tween_step/warm", step, true);
  Register("sequence_start/cold", starts(StartSequence), false);  // three records each: the pool grows again
  Register("sequence_step/cold", step, true);
  Register("sequence_start/warm", starts(StartSequence), false);
  Register("sequence_step/warm", step, true);
  Register("pool_cycle/cold", cycles, false);
  Register("pool_cycle/warm", cycles, false);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\n%d starts per round; time per start (or per tween for a step)\n", count);
  PrintRow("tween start", "tween_start");
  PrintRow("tween step (1 frame)", "tween_step");
  PrintRow("sequence-of-two start", "sequence_start");
  PrintRow("sequence step", "sequence_step");
  PrintRow("object pool 64 get+put", "pool_cycle");
  bool zero = true;
  for (const char* name : {"tween_start", "tween_step", "sequence_start", "sequence_step", "pool_cycle"})
    zero = zero && results[std::string(name) + "/warm"].allocations == 0;
  std::printf("warm allocations: %s\n", zero ? "0" : "NOT ZERO");
  return 0;
}
