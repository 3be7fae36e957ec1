// Starting delayed calls during play: heap allocations and time per start once the routine pools
// are warm, against a baseline measured in the same run (a heap-allocated std::function timer list,
// the plain way to write delayed calls). One iteration is one round of starts, timed by hand around
// the starts alone; the calls then run out untimed.
//   bench_engine_routines [benchmark flags] [calls per round, default 10000] [rounds, default 20]
#include <benchmark/benchmark.h>

#include "bench/support/HeapCounter.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/DelayCall.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/Routine.h"

// Every global allocation of this program is counted.

namespace {

class Host : public engine::Component {
 public:
  using engine::Component::StartRoutine;
};

using Clock = std::chrono::steady_clock;

struct Round {
  long allocations = 0;
  double seconds = 0;
};

// Summed measured rounds of one benchmark.
struct Totals {
  Round sum;
  long rounds = 0;
  void Add(const Round& r) {
    sum.allocations += r.allocations;
    sum.seconds += r.seconds;
    ++rounds;
  }
};

int calls = 10000;
engine::HeadlessDriver* driver = nullptr;
Host* host = nullptr;
long fired = 0;
long expected = 0;  // delayed calls started on the routines so far
Totals cold, warm, baseline;

// Starts `calls` delayed calls on the engine's routines and runs them out.
Round RoutineRound() {
  Round round;
  const long before = bench::HeapAllocations();
  const auto start = Clock::now();
  for (int i = 0; i < calls; ++i) host->StartRoutine(engine::DelayCall([] { ++fired; }, 0.05f * (i % 4)));
  round.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  round.allocations = bench::HeapAllocations() - before;
  expected += calls;
  driver->RunFor(0.25);
  return round;
}

// The baseline: a list of (due time, std::function) entries, each made on the heap.
struct Timer {
  double due;
  std::function<void()> action;
};
std::vector<std::unique_ptr<Timer>> timers;
long baselineFired = 0;

Round BaselineRound() {
  Round round;
  const long before = bench::HeapAllocations();
  const auto start = Clock::now();
  long* sink = &baselineFired;
  for (int i = 0; i < calls; ++i) {
    const std::array<long, 5> payload{};  // a capture of the size a game callback carries
    timers.push_back(std::make_unique<Timer>(Timer{0.05 * (i % 4), [sink, payload] { *sink += payload[0] + 1; }}));
  }
  round.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  round.allocations = bench::HeapAllocations() - before;
  for (auto& t : timers) t->action();
  timers.clear();
  return round;
}

void Report(benchmark::State& state, const Totals& totals) {
  const double rounds = static_cast<double>(totals.rounds);
  state.counters["allocs_per_round"] = static_cast<double>(totals.sum.allocations) / rounds;
  state.counters["ns_per_start"] = totals.sum.seconds / (rounds * calls) * 1e9;
}

// The first round on the routines fills their pools.
void RoutinesCold(benchmark::State& state) {
  for (auto _ : state) {
    const Round r = RoutineRound();
    state.SetIterationTime(r.seconds);
    cold.Add(r);
  }
  Report(state, cold);
}

void RoutinesWarm(benchmark::State& state) {
  RoutineRound();  // warm, should the cold round have been filtered out
  for (auto _ : state) {
    const Round r = RoutineRound();
    state.SetIterationTime(r.seconds);
    warm.Add(r);
  }
  Report(state, warm);
}

void Baseline(benchmark::State& state) {
  timers.reserve(static_cast<std::size_t>(calls));
  BaselineRound();  // the list's own storage grows once
  for (auto _ : state) {
    const Round r = BaselineRound();
    state.SetIterationTime(r.seconds);
    baseline.Add(r);
  }
  Report(state, baseline);
}

}  // namespace

// Generated from the modules the benchmark links (vantu_link_registrations in cmake/Modules.cmake).
void vantu_register_linked_modules();

int main(int argc, char** argv) {
  vantu_register_linked_modules();
  benchmark::Initialize(&argc, argv);
  calls = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 20;
  if (calls <= 0 || rounds <= 0) {
    std::fprintf(stderr, "usage: bench_engine_routines [benchmark flags] [calls > 0] [rounds > 0]\n");
    return 1;
  }
  engine::HeadlessDriver headless;
  driver = &headless;
  host = engine::GameObject::Create("host")->AddComponent<Host>();

  benchmark::RegisterBenchmark("routines/cold", RoutinesCold)->Iterations(1)->UseManualTime();
  benchmark::RegisterBenchmark("routines/warm", RoutinesWarm)->Iterations(rounds)->UseManualTime();
  benchmark::RegisterBenchmark("baseline/std_function_timers", Baseline)->Iterations(rounds)->UseManualTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const auto perStart = [](const Totals& t) { return t.sum.seconds / (static_cast<double>(t.rounds) * calls) * 1e9; };
  const auto perRound = [](const Totals& t) { return static_cast<double>(t.sum.allocations) / static_cast<double>(t.rounds); };
  std::printf("\ndelayed calls started per round: %d, rounds: %d\n", calls, rounds);
  if (cold.rounds > 0) std::printf("first round (cold pools): %ld allocations\n", cold.sum.allocations);
  if (warm.rounds > 0)
    std::printf("warm rounds:  %.2f allocations per round, %.1f ns per start\n", perRound(warm), perStart(warm));
  if (baseline.rounds > 0)
    std::printf("baseline:     %.2f allocations per round, %.1f ns per start\n", perRound(baseline), perStart(baseline));
  if (warm.rounds > 0 && baseline.rounds > 0)
    std::printf("start time, routines / baseline: %.2f\n", perStart(warm) / perStart(baseline));
  const bool allFired = fired == expected;
  std::printf("all delayed calls fired: %s\n", allFired ? "yes" : "no");
  return allFired ? 0 : 1;
}
