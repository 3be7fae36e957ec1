/*
 * Checks single tweens: easing, loops, delays, start values, killing, stale handles, destroyed
 * targets and the time scale. A test starts tweens on local values or transforms, moves the shared
 * tween clock by hand through StepAll or Play, and compares the values and callback counts with
 * sums worked out from the time played. Only the time scale test goes through whole engine frames.
 * Handles are checked as well as values, because a handle can outlive its tween and must then do
 * nothing.
 */
#include "engine/tween/Tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/tween/TransformTweens.h"

using engine::Ease;
using engine::LoopType;
using engine::Tween;
using engine::TweenTarget;

namespace {

// A float that tweens write through a getter and setter, with a counter of setter calls.
struct Value {
  float x = 0;
  int writes = 0;
  // The target and both lambdas hold this object's address, so a Value must stay where it is while
  // its tween plays.
  Tween To(float end, float seconds) {
    return Tween::To(
        TweenTarget::Of(this), [this] { return x; },
        [this](float v) {
          x = v;
          ++writes;
        },
        end, seconds);
  }
};

// Advances every tween by `seconds` of scaled and unscaled time in steps of `step`.
void Play(float seconds, float step = 0.05f) {
  // The small margin stops rounding in the running sum from adding one step too many. Only whole
  // steps are played, so a time that is not a multiple of the step is overrun.
  for (float t = 0; t < seconds - 1e-6f; t += step) Tween::StepAll(step, step);
}

TEST(Tween, PlaysWithTheDefaultEaseAndCompletesOnceAtItsEnd) {
  Value v;
  int completed = 0;
  Tween t = v.To(10, 1).OnComplete([&] { ++completed; });
  Tween::StepAll(0.5f, 0.5f);
  EXPECT_NEAR(v.x, 7.5f, 1e-5f);  // OutQuad(0.5) = 0.75
  EXPECT_TRUE(t.IsActive());
  Tween::StepAll(0.75f, 0.75f);    // past the end
  // 1.25 seconds have been played of 1, yet the value lands exactly on the end, not beyond it.
  EXPECT_EQ(v.x, 10.0f);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(t.IsActive());
  const int writes = v.writes;
  Play(1);
  // On a live tween, Kill(true) would jump to the end and call OnComplete, so an unchanged count
  // shows that the handle was ignored.
  t.Kill(true);  // a stale handle does nothing
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(v.writes, writes);
  EXPECT_EQ(Tween::PlayingCount(), 0);
}

struct LoopCase {
  LoopType type;
  // Also the seconds to play, because one loop lasts one second.
  float loopsPlayed;
  float expected;
};

class TweenLoops : public testing::TestWithParam<LoopCase> {};

// Three loops of an InQuad tween from 0 to 10, one second each, stepped in quarter seconds.
TEST_P(TweenLoops, RestartAndYoyoAtTheirEnds) {
  const LoopCase c = GetParam();
  Value v;
  int steps = 0;
  v.To(10, 1).SetEase(Ease::InQuad).SetLoops(3, c.type).OnStepComplete([&] { ++steps; });
  // Quarter seconds add up exactly in a float, so whole loop counts land right on a loop's end.
  Play(c.loopsPlayed, 0.25f);
  EXPECT_NEAR(v.x, c.expected, 1e-4f);
  // The cast drops the unfinished loop: 1.25 loops give one call, and 3 loops give three, the last
  // loop included.
  EXPECT_EQ(steps, static_cast<int>(c.loopsPlayed + 1e-4f));
}

// "Yoyo_After1p25Loops"
std::string LoopName(const testing::TestParamInfo<LoopCase>& info) {
  // Test names may not hold a point, so 1.25 becomes 125 hundredths and then "1p25", while 1.5
  // becomes 150 and, with the trailing zero dropped, "1p5".
  const long hundredths = std::lround(info.param.loopsPlayed * 100);
  std::string played = std::to_string(hundredths / 100);
  if (const long fraction = hundredths % 100; fraction != 0)
    played += "p" + std::to_string(fraction % 10 == 0 ? fraction / 10 : fraction);
  return std::string(info.param.type == LoopType::Restart ? "Restart" : "Yoyo") + "_After" + played + "Loops";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TweenLoops,
    testing::Values(LoopCase{LoopType::Restart, 1.0f, 10.0f}, LoopCase{LoopType::Restart, 1.25f, 0.625f},
                    LoopCase{LoopType::Restart, 1.5f, 2.5f}, LoopCase{LoopType::Restart, 2.0f, 10.0f},
                    LoopCase{LoopType::Restart, 3.0f, 10.0f}, LoopCase{LoopType::Yoyo, 1.0f, 10.0f},
                    LoopCase{LoopType::Yoyo, 1.25f, 5.625f},  // on the way back: InQuad(0.75)
                    LoopCase{LoopType::Yoyo, 1.5f, 2.5f}, LoopCase{LoopType::Yoyo, 2.0f, 0.0f},
                    LoopCase{LoopType::Yoyo, 3.0f, 10.0f}),
    LoopName);

TEST(Tween, InfiniteLoopsCrossManyLoopsInOneStepAndKeepGoing) {
  Value v;
  int steps = 0;
  Tween t = v.To(1, 0.1f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo).OnStepComplete([&] { ++steps; });
  Tween::StepAll(1.05f, 1.05f);  // ten and a half loops in one step
  EXPECT_EQ(steps, 10);
  // Half way is 0.5 in either direction, so this checks the time left over after ten loops, not
  // which way the tween runs.
  EXPECT_NEAR(v.x, 0.5f, 1e-3f);
  EXPECT_TRUE(t.IsActive());
}

TEST(Tween, WaitsOutItsDelayThenReadsItsStartValue) {
  Value v;
  v.To(10, 1).SetEase(Ease::Linear).SetDelay(0.5f);
  Tween::StepAll(0.4f, 0.4f);
  EXPECT_EQ(v.writes, 0);
  v.x = 2;  // changed during the delay: the tween starts from here
  // The step first uses up the last 0.1 of the delay and spends the rest on the tween: 2 + (10 -
  // 2) · 0.1 = 2.8.
  Tween::StepAll(0.2f, 0.2f);  // 0.1 s into the tween
  EXPECT_NEAR(v.x, 2.8f, 1e-4f);
}

TEST(Tween, FromRelativeAndCountSetTheirValues) {
  Value a;
  a.x = 5;
  a.To(3, 1).SetEase(Ease::Linear).SetRelative();  // 5 → 8
  Value b;
  b.To(10, 1).SetEase(Ease::Linear).From(4.0f);  // written at once, then 4 → 10
  EXPECT_EQ(b.x, 4.0f);
  std::vector<int> counted;
  Tween::Count(TweenTarget::Id(1), 0, 5, 1, [&](int n) { counted.push_back(n); }).SetEase(Ease::Linear);
  Tween::StepAll(0.5f, 0.5f);
  EXPECT_NEAR(a.x, 6.5f, 1e-4f);
  EXPECT_NEAR(b.x, 7.0f, 1e-4f);
  // Many of these fine steps round to the same number, but the callback hears only of changes: 4
  // from about 3.5, and 5 from about 4.5.
  Play(1, 0.01f);
  EXPECT_EQ(a.x, 8.0f);
  EXPECT_EQ(counted, (std::vector<int>{3, 4, 5}));  // 2.5 rounds to 3 at the first step, no repeats
}

TEST(Tween, KillStopsWithoutCallbackAndKillCompleteJumpsToTheEnd) {
  Value a, b;
  int completedA = 0, completedB = 0;
  Tween ta = a.To(10, 1).OnComplete([&] { ++completedA; });
  Tween tb = b.To(10, 1).OnComplete([&] { ++completedB; });
  Tween::StepAll(0.25f, 0.25f);
  ta.Kill();
  tb.Kill(true);
  EXPECT_EQ(completedA, 0);
  EXPECT_EQ(completedB, 1);
  EXPECT_EQ(b.x, 10.0f);
  // The plain kill leaves a where the last step put it, neither rewound nor finished.
  const float left = a.x;
  Play(1);
  EXPECT_EQ(a.x, left);
  EXPECT_EQ(completedB, 1);
}

TEST(Tween, AStaleHandleNeverReachesTheTweenThatReusedItsRecord) {
  Value a;
  Tween old = a.To(1, 1);
  old.Kill();
  // A killed tween's record is not free until a step has run, and a step of no time is enough.
  Tween::StepAll(0, 0);  // recycles the record
  Value b;
  Tween reused = b.To(1, 1);
  EXPECT_EQ(reused.id().index, old.id().index);
  old.Kill();
  // Had these calls reached the new tween, its delay of 3 would keep b at 0 through the second
  // played below.
  old.SetLoops(5).SetDelay(3);
  EXPECT_FALSE(old.IsActive());
  EXPECT_TRUE(reused.IsActive());
  Play(1);
  EXPECT_EQ(b.x, 1.0f);
}

TEST(Tween, KillTweensOfKillsOnlyThatTargetsTweensWithoutCallbacks) {
  Value a, b;
  int completed = 0;
  a.To(10, 1).OnComplete([&] { ++completed; });
  // Built without Value::To but with the same address as target, so one KillTweensOf call must
  // find both.
  Tween::To(
      TweenTarget::Of(&a), [&] { return a.x; }, [&](float x) { a.x = x; }, 5, 2)
      .OnComplete([&] { ++completed; });
  b.To(10, 1).OnComplete([&] { ++completed; });
  EXPECT_TRUE(Tween::IsTweening(TweenTarget::Of(&a)));
  EXPECT_EQ(Tween::KillTweensOf(TweenTarget::Of(&a)), 2);
  EXPECT_FALSE(Tween::IsTweening(TweenTarget::Of(&a)));
  EXPECT_TRUE(Tween::IsTweening(TweenTarget::Of(&b)));
  Play(1.1f);
  EXPECT_EQ(completed, 1);  // only b's
  // Both tweens were killed before their first step, so a was never written.
  EXPECT_EQ(a.x, 0.0f);
  EXPECT_EQ(Tween::KillTweensOf(TweenTarget()), 0);  // "none" matches nothing
}

TEST(Tween, ADestroyedTargetStopsItsTweenWithoutCallingIt) {
  engine::GameObject* go = engine::GameObject::Create("note");
  engine::Transform* t = go->transform();
  int completed = 0, updates = 0;
  Tween tween = engine::TweenLocalPositionY(t, 3, 1).OnComplete([&] { ++completed; }).OnUpdate([&] { ++updates; });
  Tween::StepAll(0.5f, 0.5f);
  EXPECT_EQ(updates, 1);
  engine::Object::Destroy(go);  // dead at once, freed at the end of the frame
  EXPECT_FALSE(tween.IsActive());
  EXPECT_FALSE(Tween::IsTweening(t));
  // Together with the first half second this passes the tween's end, so a tween still running
  // would have updated and completed.
  Tween::StepAll(1, 1);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(Tween::PlayingCount(), 0);
}

TEST(Tween, TransformShortcutsMoveOnlyTheirAxisInTheirSpace) {
  engine::GameObject* parent = engine::GameObject::Create("parent");
  parent->transform()->localPosition = {10, 0, 0};
  engine::GameObject* child = engine::GameObject::Create("child", parent->transform());
  engine::Transform* t = child->transform();
  t->localPosition = {1, 2, 3};
  // Four tweens share one transform. Each must write only its own part, or the x and y moves would
  // overwrite each other.
  engine::TweenPositionX(t, 20, 1).SetEase(Ease::Linear);  // world x 11 → 20
  engine::TweenLocalPositionY(t, 4, 1).SetEase(Ease::Linear);
  engine::TweenLocalScale(t, 3, 1).SetEase(Ease::Linear);
  engine::TweenLocalRotation(t, {0, 0, 90}, 1).SetEase(Ease::Linear);
  Tween::StepAll(0.5f, 0.5f);
  // Half way from 11 to 20 in world space; the parent's offset of 10 is part of it.
  EXPECT_NEAR(t->position().x, 15.5f, 1e-4f);
  EXPECT_NEAR(t->localPosition.y, 3.0f, 1e-4f);
  EXPECT_NEAR(t->localPosition.z, 3.0f, 1e-4f);
  EXPECT_NEAR(t->localScale.x, 2.0f, 1e-4f);
  EXPECT_NEAR(t->localEulerAngles.z, 45.0f, 1e-4f);
  EXPECT_EQ(Tween::KillTweensOf(t), 4);
}

TEST(Tween, CallbacksMayStartAndKillTweensWhileTweensStep) {
  Value a, b, c;
  // Declared before it is assigned so that the callback can capture it by reference and find the
  // real handle when it runs.
  Tween self;
  self = a.To(10, 1).OnUpdate([&] { self.Kill(); });  // kills itself from its own callback
  b.To(1, 0.5f).SetEase(Ease::Linear).OnComplete([&] { c.To(1, 1).SetEase(Ease::Linear); });
  Tween::StepAll(0.5f, 0.5f);
  EXPECT_FALSE(self.IsActive());
  EXPECT_EQ(b.x, 1.0f);
  EXPECT_EQ(c.writes, 0);  // started during the step: plays from the next one
  Tween::StepAll(0.5f, 0.5f);
  EXPECT_NEAR(c.x, 0.5f, 1e-4f);
  // Written in the step in which it killed itself, and not in the second one.
  EXPECT_EQ(a.writes, 1);
}

TEST(Tween, TimeScaleZeroFreezesScaledTweensButNotUnscaledOnes) {
  Value scaled, unscaled;
  scaled.To(1, 1).SetEase(Ease::Linear);
  unscaled.To(1, 1).SetEase(Ease::Linear).SetUpdate(true);
  engine::Time::SetTimeScale(0);
  // Whole frames are needed here, because StepAll is handed both times directly and would bypass
  // the time scale.
  for (int i = 0; i < 30; ++i) engine::Engine::Step();  // half a second of frames at 1/60 s
  EXPECT_EQ(scaled.x, 0.0f);
  EXPECT_NEAR(unscaled.x, 0.5f, 0.02f);
  // The scale is shared by the whole engine, so it goes back to 1, which also lets the scaled
  // tween start moving.
  engine::Time::SetTimeScale(1);
  for (int i = 0; i < 40; ++i) engine::Engine::Step();
  EXPECT_NEAR(scaled.x, 40.0f / 60.0f, 0.02f);
  // 70 frames have passed in all, more than its one second, so it has ended exactly on 1.
  EXPECT_EQ(unscaled.x, 1.0f);
}

}  // namespace
