/*
 * Exercises coroutine routines from start to end: how long their waits last, who owns them, how
 * they nest and when their frames are freed. Routines are started on a component, or with no
 * owner, and run at once up to their first wait; stepping the engine or the headless driver then
 * resumes them. Most checks read flags, logs or counters that the coroutine writes through
 * pointers or references, so those locals must outlive the routine's last resumption.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/DelayCall.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/ResetRegistry.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {

// A component that lets tests start routines on it.
class Host : public Component {
 public:
  using Component::StartRoutine;
  using Component::StopAllRoutines;
  using Component::StopRoutine;
};

// Sets a flag when destroyed, to see that a dropped routine's locals are destroyed.
struct Guard {
  bool* destroyed;
  explicit Guard(bool* d) : destroyed(d) {}
  // A copy would set the flag when it died, although the original still lived.
  Guard(const Guard&) = delete;
  ~Guard() { *destroyed = true; }
};

// Logs on both sides of a one-frame wait, so the log shows in which frame each half ran.
Routine Inner(std::vector<std::string>* log) {
  log->push_back("inner start");
  co_await NextFrame();
  log->push_back("inner end");
}

Routine Outer(std::vector<std::string>* log) {
  log->push_back("outer start");
  co_await Inner(log);
  log->push_back("outer after inner");
  co_await Inner(log);
  log->push_back("outer end");
}

// The guard lives in the coroutine frame. Its flag can turn true before the 5 s are over only if
// the suspended frame is destroyed.
Routine GuardedWait(bool* destroyed) {
  Guard guard(destroyed);
  co_await Wait(5);
}

// Adds an outer frame around the guarded one, so a stop has to reach through the nesting to
// destroy the guard.
Routine CallsGuardedWait(bool* destroyed) { co_await GuardedWait(destroyed); }

Host* MakeHost(const char* name = "host") { return GameObject::Create(name)->AddComponent<Host>(); }

// The frame count at which `flag` became true, running at most `frames` frames.
int FrameWhen(const bool& flag, int frames) {
  for (int i = 0; i < frames; ++i) {
    Engine::Step();
    // The flag is read after the whole frame has run, so a routine that resumes in the first step
    // reports frame 1, given a count that began at 0.
    if (flag) return Time::frameCount();
  }
  // Tells a routine that did not finish within the limit apart from a real frame number.
  return -1;
}

}  // namespace

TEST(Routine, WaitsCountFramesAndTimeAsTheirKindSays) {
  HeadlessDriver driver;  // 1/60 s frames
  struct Case {
    const char* what;
    Routine (*make)(bool* done);
    int firesAtFrame;  // started before frame 1
  };
  // Time waits turn into frames at 60 per second: 0.5 s is 30 frames and 0.25 s is 15. Wait(0)
  // still gives up one frame instead of going on at once.
  const Case cases[] = {
      {"Wait(0) resumes on the next frame", [](bool* d) -> Routine { co_await Wait(0); *d = true; }, 1},
      {"NextFrame", [](bool* d) -> Routine { co_await NextFrame(); *d = true; }, 1},
      {"two NextFrames", [](bool* d) -> Routine { co_await NextFrame(); co_await NextFrame(); *d = true; }, 2},
      {"Wait(0.5) on scaled time", [](bool* d) -> Routine { co_await Wait(0.5f); *d = true; }, 30},
      {"WaitRealtime(0.25)", [](bool* d) -> Routine { co_await WaitRealtime(0.25f); *d = true; }, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The expected values are absolute frame numbers, so the count has to start over for each
    // case.
    engine::ResetRegistry::ResetAll();
    HeadlessDriver fresh;
    bool done = false;
    MakeHost()->StartRoutine(c.make(&done));
    // Starting runs the body as far as its first wait, and even the zero wait must not let it
    // finish there.
    EXPECT_FALSE(done);
    EXPECT_EQ(FrameWhen(done, 100), c.firesAtFrame);
  }
}

TEST(Routine, ScaledWaitsFreezeAtTimeScaleZeroAndRealtimeWaitsDoNot) {
  HeadlessDriver driver;
  bool scaled = false, realtime = false;
  Host* host = MakeHost();
  host->StartRoutine(DelayCall([&] { scaled = true; }, 1.0f));
  host->StartRoutine(DelayCallRealtime([&] { realtime = true; }, 1.0f));
  driver.RunFor(0.1);
  // By now 0.1 s of the scaled 1 s wait has passed. The next 10 s add nothing to it but more than
  // cover the realtime wait.
  Time::SetTimeScale(0);  // the pause panel
  driver.RunFor(10.0);
  EXPECT_FALSE(scaled) << "a delayed call is frozen while the game is paused";
  EXPECT_TRUE(realtime);
  EXPECT_EQ(Time::deltaTime(), 0.0f);
  Time::SetTimeScale(1);
  // 0.1 + 0.85 = 0.95 s of scaled time, just short of the 1 s delay; the 0.1 s after that brings
  // it to 1.05 s.
  driver.RunFor(0.85);
  EXPECT_FALSE(scaled);
  driver.RunFor(0.1);
  EXPECT_TRUE(scaled) << "fires about 1 s of unpaused time after it was started";
}

TEST(Routine, DestroyingOrDeactivatingTheOwnerDropsItsRoutines) {
  struct Case {
    const char* what;
    void (*drop)(Host*);
  };
  // Six ways to lose an owner that must have the same effect. The lambdas capture nothing, which
  // lets them convert to the plain function pointer in Case.
  const Case cases[] = {
      {"destroyed", [](Host* h) { Object::Destroy(h->gameObject()); }},
      {"component destroyed", [](Host* h) { Object::Destroy(h); }},
      {"deactivated", [](Host* h) { h->gameObject()->SetActive(false); }},
      {"parent deactivated", [](Host* h) { h->transform()->parent()->gameObject()->SetActive(false); }},
      {"disabled", [](Host* h) { h->SetEnabled(false); }},
      {"stopped", [](Host* h) { h->StopAllRoutines(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::ResetRegistry::ResetAll();
    HeadlessDriver driver;
    GameObject* parent = GameObject::Create("parent");
    // The host sits under a parent so that one case can switch it off from above without touching
    // the host's own active flag.
    Host* host = GameObject::Create("host", parent->transform())->AddComponent<Host>();
    bool fired = false, localsDestroyed = false;
    // The pointers are passed as parameters because those are copied into the coroutine frame.
    // Captures would stay in the closure, a temporary that is gone before the wait ends.
    const RoutineHandle handle = host->StartRoutine([](bool* f, bool* d) -> Routine {
      Guard guard(d);
      co_await Wait(0.1f);
      *f = true;
    }(&fired, &localsDestroyed));
    EXPECT_TRUE(Routines::IsRunning(handle));
    c.drop(host);
    // Checked before any frame runs, so cleanup has to happen inside the drop call and not at the
    // next step.
    EXPECT_TRUE(localsDestroyed) << "the frame is freed at once";
    EXPECT_FALSE(Routines::IsRunning(handle));
    driver.RunFor(0.5);
    EXPECT_FALSE(fired);
    EXPECT_EQ(Routines::ActiveCount(), 0u);
  }
}

TEST(Routine, RefusesToStartOnAnInactiveOwner) {
  Host* host = MakeHost();
  host->gameObject()->SetActive(false);
  bool ran = false;
  // A refused start returns a handle that tests false. The delay of 0 means an accepted call would
  // have fired in the single step below.
  EXPECT_FALSE(host->StartRoutine(DelayCall([&] { ran = true; }, 0)));
  Engine::Step();
  EXPECT_FALSE(ran);
}

TEST(Routine, NestedRoutinesRunInsideTheirCallerAndDieWithIt) {
  HeadlessDriver driver;
  std::vector<std::string> log;
  Host* host = MakeHost();
  host->StartRoutine(Outer(&log));
  EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start"}));
  // Two steps suffice for two nested waits: the first ends one Inner, and Outer goes on in the
  // same frame to start the next; the second step ends that one and Outer too.
  driver.Step(2);
  EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start", "inner end", "outer after inner",
                                           "inner start", "inner end", "outer end"}));
  EXPECT_EQ(Routines::ActiveCount(), 0u);

  // Stopping while the nested one waits frees both frames.
  bool innerLocals = false;
  const RoutineHandle h = host->StartRoutine(CallsGuardedWait(&innerLocals));
  // Only the outer routine's handle is known here, and stopping it must also destroy the frame it
  // is waiting on.
  host->StopRoutine(h);
  EXPECT_TRUE(innerLocals);
}

TEST(Routine, UntilTestsOncePerFrameAndEndOfFrameRunsAfterRendering) {
  HeadlessDriver driver;
  std::vector<std::string> order;
  // Render is registered before Update on purpose: the expected order below comes from the phases,
  // not from the order of registration.
  Engine::AddSystem(FramePhase::Render, [&] { order.push_back("render"); });
  Engine::AddSystem(FramePhase::Update, [&] { order.push_back("update"); });
  int tests = 0;
  bool go = false;
  Host* host = MakeHost();
  host->StartRoutine(DelayCallEndOfFrame([&] { order.push_back("end of frame"); }));
  host->StartRoutine(DelayCallUntil([&] { order.push_back("until"); },
                                    [&] {
                                      ++tests;
                                      return go;
                                    }));
  driver.Step(3);
  // Three frames give three tests, so starting the routine does not test the predicate by itself.
  EXPECT_EQ(tests, 3);
  go = true;
  order.clear();
  driver.Step(2);
  // In the first of these frames the predicate holds and the call runs between update and render;
  // in the second the routine is over, leaving just the two systems.
  EXPECT_EQ(order, (std::vector<std::string>{"update", "until", "render", "update", "render"}));
  EXPECT_EQ(tests, 4) << "the predicate stops being tested once it held";
}

TEST(Routine, ARoutineThatDestroysItsOwnerStopsSafely) {
  HeadlessDriver driver;
  bool after = false;
  Host* host = MakeHost();
  host->StartRoutine([](Host* h, bool* a) -> Routine {
    co_await NextFrame();
    // The body is still executing when its owner dies, so its frame has to last until control
    // leaves it at the next wait.
    Object::Destroy(h->gameObject());
    co_await NextFrame();  // dropped here: the owner is gone
    *a = true;
  }(host, &after));
  driver.Step(3);
  EXPECT_FALSE(after);
  EXPECT_EQ(Routines::ActiveCount(), 0u);
}

TEST(Routine, AnOwnerlessRoutineRunsUntilItEndsOrIsStopped) {
  HeadlessDriver driver;
  int ticks = 0;
  // A null owner ties the routine to no object, so this endless loop runs until its handle is
  // stopped.
  const RoutineHandle h = Routines::Start(nullptr, [](int* t) -> Routine {
    for (;;) {
      ++*t;
      co_await NextFrame();
    }
  }(&ticks));
  driver.Step(4);
  // One tick comes from the start itself and four from the frames, 5 in total.
  EXPECT_EQ(ticks, 5);
  Routines::Stop(h);
  driver.Step(2);
  EXPECT_EQ(ticks, 5);
  Routines::Stop(h);  // a stale handle is ignored
}
