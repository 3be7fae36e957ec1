/*
 * Counts heap allocations while ten thousand delayed calls start and run, after a first identical
 * round has filled the reusable storage. A small check first proves that the counter sees an
 * allocation.
 */
#include <gtest/gtest.h>

#include "engine/core/DelayCall.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "tests/engine/core/AllocationCounter.h"

using namespace engine;

namespace {
class Host : public Component {
 public:
  using Component::StartRoutine;
};

constexpr int kCalls = 10000;

void StartCalls(Host* host, int* fired) {
  // The delays cycle through 0, 0.05, 0.1 and 0.15 s, so the calls finish on different frames.
  for (int i = 0; i < kCalls; ++i) host->StartRoutine(DelayCall([fired] { ++*fired; }, 0.05f * (i % 4)));
}
}  // namespace

TEST(RoutineAllocation, StartingAndRunningTenThousandDelayedCallsAllocatesNothingOnceWarm) {
  {  // the counter itself counts
    enginetest::CountAllocations probe;
    // Volatile keeps the compiler from removing the new and delete pair.
    static void* volatile sink;
    sink = ::operator new(16);
    ::operator delete(sink);
    ASSERT_EQ(probe.count(), 1u);
  }
  HeadlessDriver driver;
  Host* host = GameObject::Create("host")->AddComponent<Host>();
  int fired = 0;
  StartCalls(host, &fired);  // warm-up: fills the frame pool and the scheduler's lists
  driver.RunFor(0.3);
  ASSERT_EQ(fired, kCalls);
  ASSERT_EQ(Routines::ActiveCount(), 0u);

  enginetest::CountAllocations starting;
  StartCalls(host, &fired);
  EXPECT_EQ(starting.count(), 0u);
  enginetest::CountAllocations running;
  // 20 frames of 1/60 s are about 0.33 s, past the longest delay of 0.15 s.
  driver.Step(20);
  EXPECT_EQ(running.count(), 0u);
  EXPECT_EQ(fired, 2 * kCalls);
}
