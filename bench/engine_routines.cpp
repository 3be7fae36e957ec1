// Starting delayed calls during play: heap allocations and time per start once the routine pools
// are warm, against a baseline measured in the same run (a heap-allocated std::function timer list,
// the plain way to write delayed calls).
//   bench_engine_routines [calls per round, default 10000] [rounds, default 20]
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
std::atomic<long> g_allocations{0};
void* Allocate(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void Release(void* p) noexcept { std::free(p); }
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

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

// Starts `calls` delayed calls on the engine's routines and runs them out.
Round RoutineRound(Host* host, engine::HeadlessDriver& driver, int calls, long* fired) {
  Round round;
  const long before = g_allocations.load();
  const auto start = Clock::now();
  for (int i = 0; i < calls; ++i) host->StartRoutine(engine::DelayCall([fired] { ++*fired; }, 0.05f * (i % 4)));
  round.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  round.allocations = g_allocations.load() - before;
  driver.RunFor(0.25);
  return round;
}

// The baseline: a list of (due time, std::function) entries, each made on the heap.
struct Timer {
  double due;
  std::function<void()> action;
};
Round BaselineRound(std::vector<std::unique_ptr<Timer>>& timers, int calls, long* fired) {
  Round round;
  const long before = g_allocations.load();
  const auto start = Clock::now();
  for (int i = 0; i < calls; ++i) {
    const std::array<long, 5> payload{};  // a capture of the size a game callback carries
    timers.push_back(std::make_unique<Timer>(Timer{0.05 * (i % 4), [fired, payload] { *fired += payload[0] + 1; }}));
  }
  round.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  round.allocations = g_allocations.load() - before;
  for (auto& t : timers) t->action();
  timers.clear();
  return round;
}

}  // namespace

int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 20;
  engine::HeadlessDriver driver;
  Host* host = engine::GameObject::Create("host")->AddComponent<Host>();
  long fired = 0;

  const Round cold = RoutineRound(host, driver, calls, &fired);  // fills the pools
  Round warm{}, baseline{};
  std::vector<std::unique_ptr<Timer>> timers;
  timers.reserve(static_cast<std::size_t>(calls));
  long baselineFired = 0;
  BaselineRound(timers, calls, &baselineFired);
  for (int r = 0; r < rounds; ++r) {
    const Round w = RoutineRound(host, driver, calls, &fired);
    const Round b = BaselineRound(timers, calls, &baselineFired);
    warm.allocations += w.allocations;
    warm.seconds += w.seconds;
    baseline.allocations += b.allocations;
    baseline.seconds += b.seconds;
  }
  const double n = static_cast<double>(calls) * rounds;
  std::printf("delayed calls started per round: %d, rounds: %d\n", calls, rounds);
  std::printf("first round (cold pools): %ld allocations\n", cold.allocations);
  std::printf("warm rounds:  %.2f allocations per round, %.1f ns per start\n",
              static_cast<double>(warm.allocations) / rounds, warm.seconds / n * 1e9);
  std::printf("baseline:     %.2f allocations per round, %.1f ns per start\n",
              static_cast<double>(baseline.allocations) / rounds, baseline.seconds / n * 1e9);
  std::printf("start time, routines / baseline: %.2f\n", warm.seconds / baseline.seconds);
  const bool allFired = fired == static_cast<long>(calls) * (rounds + 1);
  std::printf("all delayed calls fired: %s\n", allFired ? "yes" : "no");
  return allFired ? 0 : 1;
}
