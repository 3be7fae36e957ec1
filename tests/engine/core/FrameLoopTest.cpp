/*
 * Drives the engine frame by frame on simulated time and checks the order of phases, the
 * fixed-step count, the delta time limit, changes to systems and pause delivery, then the queue,
 * random numbers and callbacks that support it. Systems, hooks, routines and queued actions write
 * into locals captured by reference or pointer, and Engine::Step makes them run. Expected counts
 * follow from the frame step, the time scale and the 0.02 s fixed step, so changing one of these
 * means working out the numbers again.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Random.h"
#include "engine/core/ResetRegistry.h"
#include "engine/core/Time.h"
#include "tests/engine/core/HookLog.h"

using namespace engine;
using Lines = std::vector<std::string>;

namespace {
class Phases : public Component {
 public:
  explicit Phases(Lines* log) : log_(log) {}
  using Component::StartRoutine;

 protected:
  void FixedUpdate() override { log_->push_back("FixedUpdate"); }
  void Update() override { log_->push_back("Update"); }
  void LateUpdate() override { log_->push_back("LateUpdate"); }

 private:
  Lines* log_;
};

// Waits first and logs afterwards, so an entry shows the point in the frame where the wait ended.
// The loop has no exit of its own; one Step yields one entry per routine.
Routine Each(Lines* log, WaitAwaiter (*wait)(), const char* what) {
  for (;;) {
    co_await wait();
    log->push_back(what);
  }
}
}  // namespace

TEST(FrameLoop, RunsThePhasesInTheirOrder) {
  HeadlessDriver driver(HeadlessDriver::Options{0.02, 1});  // exactly one fixed step per frame
  Lines log;
  auto* c = GameObject::Create("c")->AddComponent<Phases>(&log);
  // Runs parallel to names below: entry i of one belongs to entry i of the other, and the loop
  // bound of 9 must match both.
  const FramePhase phases[] = {FramePhase::Input,      FramePhase::FixedStep,  FramePhase::AfterFixedStep,
                               FramePhase::Update,     FramePhase::Animation,  FramePhase::LateUpdate,
                               FramePhase::Tweens,     FramePhase::Render,     FramePhase::EndOfFrame};
  const char* names[] = {"input",      "physics",      "after physics", "update systems", "animation",
                         "late systems", "tweens",     "render",        "end systems"};
  // The name is captured by value because i is gone when the system runs; log outlives the step
  // and is captured by reference.
  for (int i = 0; i < 9; ++i) Engine::AddSystem(phases[i], [&log, n = names[i]] { log.push_back(n); });
  c->StartRoutine(Each(&log, &NextFrame, "routines"));
  c->StartRoutine(Each(&log, &EndOfFrame, "end-of-frame routines"));
  MainThreadQueue::Post([&log] { log.push_back("queue"); });
  Engine::Step();
  // The order also fixes how hooks and systems share a phase: FixedUpdate comes before the physics
  // systems and LateUpdate before the late ones, but Update comes after the update systems.
  EXPECT_EQ(log, (Lines{"input", "FixedUpdate", "physics", "after physics", "update systems", "Update", "routines",
                        "animation", "LateUpdate", "late systems", "tweens", "render", "end-of-frame routines", "end systems",
                        "queue"}));
}

TEST(FrameLoop, FixedStepsFollowScaledTimeAndTheFrameStepIsSettable) {
  struct Case {
    double frameStep;
    float timeScale;
    double seconds;
    int fixedSteps;
  };
  const Case cases[] = {
      {1.0 / 60, 1.0f, 1.0, 50},  // 0.02 s steps
      {1.0 / 240, 1.0f, 1.0, 50},
      {1.0 / 60, 0.5f, 1.0, 25},
      {1.0 / 60, 0.0f, 1.0, 0},  // paused: no physics
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "step " << c.frameStep << " scale " << c.timeScale);
    // Drops the systems, time scale and elapsed time of the previous case, which would otherwise
    // add to this one's counts.
    ResetRegistry::ResetAll();
    HeadlessDriver driver;
    driver.SetFrameStep(c.frameStep);
    Time::SetTimeScale(c.timeScale);
    int steps = 0, frames = 0;
    Engine::AddSystem(FramePhase::FixedStep, [&] { ++steps; });
    Engine::AddSystem(FramePhase::Update, [&] { ++frames; });
    driver.RunFor(c.seconds);
    // Adding 0.5 rounds to the nearest whole frame, so a quotient such as 239.9999 still gives 240
    // instead of being cut to 239.
    EXPECT_EQ(frames, static_cast<int>(c.seconds / c.frameStep + 0.5));
    // Fixed steps use scaled time: one second at scale 0.5 is 0.5 s of game time, and 0.5 / 0.02
    // gives 25 steps.
    EXPECT_EQ(steps, c.fixedSteps);
    EXPECT_NEAR(Time::unscaledTime(), c.seconds, 1e-6);
    EXPECT_NEAR(Time::time(), c.seconds * c.timeScale, 1e-5);
    EXPECT_NEAR(Time::deltaTime(), Time::unscaledDeltaTime() * c.timeScale, 1e-7);
  }
}

TEST(FrameLoop, ALongFrameCountsAtMostTheMaximumDeltaTime) {
  VirtualClock* clock = nullptr;
  {
    auto owned = std::make_unique<VirtualClock>(5.0);  // one five-second hitch per frame
    // Keeps a plain pointer for the check at the end, since ownership moves to the engine on the
    // next line.
    clock = owned.get();
    Engine::Initialize(std::move(owned));
  }
  int steps = 0;
  Engine::AddSystem(FramePhase::FixedStep, [&] { ++steps; });
  Engine::Step();
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 5.0f);
  EXPECT_NEAR(Time::deltaTime(), 1.0f / 3, 1e-6);
  // 0.3333 / 0.02 is 16.67, so 16 whole steps fit. Without the limit, five seconds would ask for
  // 250.
  EXPECT_EQ(steps, 16);  // 0.333 s of 0.02 s steps
  EXPECT_NEAR(clock->Now(), 5.0, 1e-9);
}

TEST(FrameLoop, RemovedSystemsStopAndSystemsAddedDuringAPhaseWaitForItsNextTurn) {
  int a = 0, b = 0;
  int idA = 0;
  idA = Engine::AddSystem(FramePhase::Update, [&] {
    ++a;
    // Only the first run adds the second system, which keeps b a plain count of that one system's
    // turns: 0 after the first frame, 1 after the second, 2 after the third.
    if (a == 1) Engine::AddSystem(FramePhase::Update, [&] { ++b; });
  });
  Engine::Step();
  EXPECT_EQ(b, 0);
  Engine::Step();
  EXPECT_EQ(b, 1);
  Engine::RemoveSystem(idA);
  Engine::Step();
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 2);
}

TEST(FrameLoop, ApplicationPauseReachesComponentsAndListenersOncePerChange) {
  struct Pausable : Component {
    Lines* log;
    explicit Pausable(Lines* l) : log(l) {}
    void OnApplicationPause(bool paused) override { log->push_back(paused ? "c paused" : "c resumed"); }
  };
  Lines log;
  GameObject::Create("p")->AddComponent<Pausable>(&log);
  Engine::AddApplicationPause([&](bool paused) { log.push_back(paused ? "l paused" : "l resumed"); });
  Engine::SetApplicationPaused(true);
  Engine::SetApplicationPaused(true);
  Engine::SetApplicationPaused(false);
  // The repeated true adds nothing, and at each change the component hears of it before the
  // listener.
  EXPECT_EQ(log, (Lines{"c paused", "l paused", "c resumed", "l resumed"}));
}

TEST(MainThreadQueue, RunsPostsFromOtherThreadsOnTheMainThreadInOrderOncePerFrame) {
  constexpr int kThreads = 4, kEach = 500;
  // Needs no lock, because the posted actions are expected to run on the main thread alone. The
  // worker threads only post.
  std::vector<std::pair<int, int>> ran;  // (thread, sequence)
  const auto mainThread = std::this_thread::get_id();
  std::atomic<bool> offMain{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i)
        MainThreadQueue::Post([&, t, i] {
          if (std::this_thread::get_id() != mainThread) offMain = true;
          ran.emplace_back(t, i);
        });
    });
  // Joining before the step ensures that all 2000 posts are queued when the frame drains them.
  for (auto& thread : threads) thread.join();
  EXPECT_TRUE(ran.empty()) << "nothing runs before the frame drains the queue";
  Engine::Step();
  ASSERT_EQ(ran.size(), static_cast<std::size_t>(kThreads * kEach));
  EXPECT_FALSE(offMain);
  std::vector<int> next(kThreads, 0);
  // Only the order within one thread is fixed; posts of different threads may interleave freely.
  // next[t] holds the sequence number due from thread t, so a lost, repeated or swapped action
  // shows up as a mismatch.
  for (auto [t, i] : ran) EXPECT_EQ(i, next[static_cast<std::size_t>(t)]++) << "thread " << t;

  // An action posted while the queue drains waits for the next frame.
  int second = 0;
  // The first step runs the outer action, which posts the inner one; the second step runs that.
  MainThreadQueue::Post([&] { MainThreadQueue::Post([&] { ++second; }); });
  Engine::Step();
  EXPECT_EQ(second, 0);
  Engine::Step();
  EXPECT_EQ(second, 1);
}

TEST(Random, TheSameSeedRepeatsTheSameSequence) {
  // Draws from both the float and the integer overload of Range, so the comparison covers both.
  auto draw = [] {
    std::vector<float> values;
    for (int i = 0; i < 8; ++i) values.push_back(Random::Range(-1.0f, 1.0f));
    values.push_back(static_cast<float>(Random::Range(0, 3)));
    return values;
  };
  Random::Seed(42);
  const auto first = draw();
  Random::Seed(42);
  EXPECT_EQ(draw(), first);
  Random::Seed(43);
  EXPECT_NE(draw(), first);
  for (int i = 0; i < 1000; ++i) {
    const int v = Random::Range(0, 3);
    // The integer range leaves out its upper bound: Range(0, 3) gives 0, 1 or 2.
    ASSERT_TRUE(v >= 0 && v < 3);
    const float f = Random::Value();
    ASSERT_TRUE(f >= 0 && f < 1);
  }
}

TEST(Random, PointsInsideTheUnitSphereAreUniformAndSeeded) {
  Random::Seed(7);
  const Vec3 first = Random::InsideUnitSphere();
  Random::Seed(7);
  EXPECT_EQ(Random::InsideUnitSphere(), first);
  // Uniform in volume: an eighth of the points lie within radius 0.5, an eighth in each octant.
  constexpr int kCount = 20000;
  int inner = 0;
  int octants[8] = {};
  Vec3 sum;
  for (int i = 0; i < kCount; ++i) {
    const Vec3 p = Random::InsideUnitSphere();
    ASSERT_LE(p.Length(), 1.0f);
    // Volume grows with the cube of the radius, and 0.5 cubed is 0.125. Points drawn evenly by
    // radius would put half of them here.
    inner += p.Length() < 0.5f;
    // Each negative coordinate sets one bit of the index: a point with negative x and z and
    // positive y counts in octant 1 + 4 = 5.
    ++octants[(p.x < 0) + 2 * (p.y < 0) + 4 * (p.z < 0)];
    sum += p;
  }
  EXPECT_NEAR(inner / static_cast<double>(kCount), 0.125, 0.01);
  for (const int n : octants) EXPECT_NEAR(n / static_cast<double>(kCount), 0.125, 0.01);
  EXPECT_LT((sum / kCount).Length(), 0.02f);
}

// The shared pointer's use count shows how many live callables hold a copy: 2 means the local and
// one capture, 1 means the capture is gone. A move must keep it at 2, while assigning nullptr or
// leaving the block must bring it back to 1.
TEST(Callback, StoresInlineMovesAndDestroysItsCallableOnce) {
  auto counter = std::make_shared<int>(0);
  {
    Callback<int(int)> add = [counter](int x) { return ++*counter + x; };
    EXPECT_EQ(counter.use_count(), 2);
    Callback<int(int)> moved = std::move(add);
    EXPECT_FALSE(add);
    EXPECT_EQ(moved(10), 11);
    EXPECT_EQ(counter.use_count(), 2);
    moved = nullptr;
    EXPECT_EQ(counter.use_count(), 1);
    moved = [counter](int x) { return x; };
  }
  EXPECT_EQ(counter.use_count(), 1);
}
