// Heap allocations and time while starting tweens during play. The first round starts them on a
// cold pool (the baseline: records and lists are made); the rounds after it reuse the records, and
// should allocate nothing.
//   bench_tween_alloc [count, default 10000]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/core/ObjectPool.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

namespace {
std::size_t allocations = 0;

void* Allocate(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using engine::Tween;
using engine::TweenTarget;

float values[4];

struct Round {
  std::size_t allocations = 0;
  double nanosecondsPerStart = 0;
};

template <class Start>
Round Measure(int count, Start start) {
  const std::size_t before = allocations;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) start(i);
  const auto t1 = std::chrono::steady_clock::now();
  Round r;
  r.allocations = allocations - before;
  r.nanosecondsPerStart = std::chrono::duration<double, std::nano>(t1 - t0).count() / count;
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

// One frame of every live tween, and the allocations it made.
Round StepOnce(int count) {
  const std::size_t before = allocations;
  const auto t0 = std::chrono::steady_clock::now();
  Tween::StepAll(1.0f / 60, 1.0f / 60);
  const auto t1 = std::chrono::steady_clock::now();
  return {allocations - before, std::chrono::duration<double, std::nano>(t1 - t0).count() / count};
}

void Print(const char* what, const Round& cold, const Round& warm) {
  const std::string ratio =
      warm.nanosecondsPerStart > 0 ? std::to_string(cold.nanosecondsPerStart / warm.nanosecondsPerStart) : "-";
  std::printf("%-22s cold %7zu allocs %8.1f ns   warm %7zu allocs %8.1f ns   cold/warm %s\n", what, cold.allocations,
              cold.nanosecondsPerStart, warm.allocations, warm.nanosecondsPerStart, ratio.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
  if (count <= 0) {
    std::fprintf(stderr, "usage: bench_tween_alloc [count > 0]\n");
    return 1;
  }
  std::printf("%d starts per round; time per start (or per tween for a step)\n", count);

  const Round coldTweens = Measure(count, StartTween);
  const Round coldStep = StepOnce(count);
  Tween::KillAll();
  const Round warmTweens = Measure(count, StartTween);
  const Round warmStep = StepOnce(count);
  Tween::KillAll();
  Print("tween start", coldTweens, warmTweens);
  Print("tween step (1 frame)", coldStep, warmStep);

  const Round coldSequences = Measure(count, StartSequence);  // three records each: the pool grows again
  const Round coldSequenceStep = StepOnce(count);
  Tween::KillAll();
  const Round warmSequences = Measure(count, StartSequence);
  const Round warmSequenceStep = StepOnce(count);
  Tween::KillAll();
  Print("sequence-of-two start", coldSequences, warmSequences);
  Print("sequence step", coldSequenceStep, warmSequenceStep);

  struct Item {
    float x[8];
  };
  engine::ObjectPool<Item> pool(256);
  Item* out[64];
  auto cycle = [&](int) {
    for (Item*& item : out) item = pool.Get();
    for (Item* item : out) pool.Put(item);
  };
  const Round coldPool = Measure(count / 64 + 1, cycle);
  const Round warmPool = Measure(count / 64 + 1, cycle);
  Print("object pool 64 get+put", coldPool, warmPool);

  const bool zero = warmTweens.allocations == 0 && warmStep.allocations == 0 && warmSequences.allocations == 0 &&
                    warmSequenceStep.allocations == 0 && warmPool.allocations == 0;
  std::printf("warm allocations: %s\n", zero ? "0" : "NOT ZERO");
  return 0;
}
