/*
 * Checks how a sequence lays tweens, gaps and callbacks on one timeline and plays them as a unit.
 * Each test builds a timeline over local floats or a transform, then moves the shared tween clock
 * by hand with Step, so the expected values follow from the sum of the steps so far. Tweens handed
 * to a sequence are driven by its timeline, with its loops, delay and ease applied on top. The
 * tweens are linear unless a test says otherwise, which keeps the sums simple.
 */
#include "engine/tween/Sequence.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/tween/TransformTweens.h"

using engine::Ease;
using engine::LoopType;
using engine::Sequence;
using engine::Tween;
using engine::TweenTarget;

namespace {

// A linear tween of `x` to `end` over `seconds`.
Tween Linear(float& x, float end, float seconds) {
  // The address of x is the target, which is how KillTweensOf and IsTweening find the tween later.
  return Tween::To(
             TweenTarget::Of(&x), [&x] { return x; }, [&x](float v) { x = v; }, end, seconds)
      .SetEase(Ease::Linear);
}

void Step(float seconds) { Tween::StepAll(seconds, seconds); }

TEST(Sequence, AppendJoinInsertAndIntervalsLayOutTheTimeline) {
  float a = 0, b = 0, c = 0, d = 0;
  std::string calls;
  Sequence s = Sequence::Create();
  s.Append(Linear(a, 1, 1))            // 0 – 1
      .Join(Linear(b, 1, 0.5f))        // 0 – 0.5
      .AppendInterval(0.5f)            // 1 – 1.5
      .Append(Linear(c, 1, 1))         // 1.5 – 2.5
      .Insert(0.25f, Linear(d, 1, 0.5f))  // 0.25 – 0.75
      .InsertCallback(1.25f, [&] { calls += "mid "; })
      .AppendCallback([&] { calls += "end "; })
      .OnComplete([&] { calls += "done"; });
  // The last tween ends at 2.5, so the appended callback sits exactly there and adds no length.
  EXPECT_FLOAT_EQ(s.Duration(), 2.5f);
  Step(0.5f);
  EXPECT_FLOAT_EQ(a, 0.5f);
  EXPECT_FLOAT_EQ(b, 1.0f);
  // d started at 0.25 and is half way through its 0.5 seconds.
  EXPECT_FLOAT_EQ(d, 0.5f);
  EXPECT_EQ(c, 0.0f);
  Step(0.7f);  // 1.2
  EXPECT_EQ(calls, "");
  Step(0.55f);  // 1.75
  EXPECT_EQ(calls, "mid ");
  EXPECT_FLOAT_EQ(c, 0.25f);
  Step(1.0f);
  EXPECT_EQ(c, 1.0f);
  // This step runs to 2.75, past the end. The callback on the timeline fires before the sequence's
  // own completion.
  EXPECT_EQ(calls, "mid end done");
  EXPECT_FALSE(s.IsActive());
}

TEST(Sequence, TweensReadTheirStartWhenReachedAndRestartingLoopsRewindThem) {
  // Up and back, like the tutorial's miss wobble, twice.
  float y = 0;
  int completed = 0;
  Sequence s = Sequence::Create();
  s.Append(Linear(y, 0.3f, 0.3f)).Append(Linear(y, 0.0f, 0.3f)).SetLoops(2).OnComplete([&] { ++completed; });
  Step(0.45f);
  EXPECT_NEAR(y, 0.15f, 1e-5f);  // the second tween started from 0.3, read when it was reached
  // One loop lasts 0.6 seconds, so 0.75 played leaves 0.15, and y climbs from 0 again.
  Step(0.3f);  // 0.15 into the second loop
  EXPECT_NEAR(y, 0.15f, 1e-5f);
  Step(0.3f);
  EXPECT_NEAR(y, 0.15f, 1e-5f);
  EXPECT_EQ(completed, 0);
  Step(0.15f);
  EXPECT_NEAR(y, 0.0f, 1e-6f);
  EXPECT_EQ(completed, 1);
  Step(1);
  EXPECT_EQ(completed, 1);
}

TEST(Sequence, YoyoPlaysTheTimelineBackwardsAndEaseShapesTheWholeTimeline) {
  float a = 0, b = 0;
  int calls = 0;
  Sequence s = Sequence::Create();
  s.Append(Linear(a, 1, 1)).Append(Linear(b, 1, 1)).AppendCallback([&] { ++calls; }).SetLoops(2, LoopType::Yoyo);
  Step(2.0f);
  EXPECT_EQ(calls, 1);
  // 2.5 played of a 2 second timeline is position 1.5 on the way back: b is at half and a is still
  // finished.
  Step(0.5f);  // coming back: b first
  EXPECT_FLOAT_EQ(b, 0.5f);
  EXPECT_EQ(a, 1.0f);
  Step(1.0f);
  EXPECT_EQ(b, 0.0f);
  EXPECT_FLOAT_EQ(a, 0.5f);
  Step(1.0f);
  EXPECT_EQ(a, 0.0f);
  EXPECT_FALSE(s.IsActive());

  float x = 0;
  Sequence eased = Sequence::Create();
  // InQuad(0.5) = 0.25 moves the whole timeline to 0.25, where the linear x also reads 0.25.
  eased.Append(Linear(x, 1, 1)).SetEase(Ease::InQuad);
  Step(0.5f);
  EXPECT_FLOAT_EQ(x, 0.25f);
}

TEST(Sequence, DelayedEndlessShowStopsWhenAStepKillsItsTarget) {
  // A light show on a mask: pulses after a delay, forever, until a step's check kills the mask's tweens.
  float alpha = 0;
  // While false the show runs on; once true, the next update of either tween kills all tweens on
  // alpha.
  bool revive = false;
  auto check = [&] {
    if (revive) Tween::KillTweensOf(TweenTarget::Of(&alpha));
  };
  Sequence s = Sequence::Create();
  s.Append(Linear(alpha, 0.3f, 0.3f).OnUpdate(check))
      .Append(Linear(alpha, 0.0f, 0.1f).OnUpdate(check))
      .SetDelay(2)
      .SetLoops(-1);
  Step(1.9f);
  EXPECT_EQ(alpha, 0.0f);
  Step(0.25f);  // 0.15 into the show
  EXPECT_NEAR(alpha, 0.15f, 1e-5f);
  // One loop is 0.4 seconds, so the delay is not waited out again between loops: it would leave no
  // room for ten.
  Step(4.0f);   // ten loops later
  EXPECT_TRUE(s.IsActive());
  EXPECT_TRUE(Tween::IsTweening(TweenTarget::Of(&alpha)));
  revive = true;
  Step(0.05f);
  EXPECT_FALSE(s.IsActive());
  // Read rather than worked out, since the point here is only that nothing writes alpha after the
  // kill.
  const float held = alpha;
  Step(1);
  EXPECT_EQ(alpha, held);
}

TEST(Sequence, ADestroyedTargetStopsTheSequenceWithoutItsCallbacks) {
  engine::GameObject* head = engine::GameObject::Create("head");
  int completed = 0, called = 0;
  Sequence s = Sequence::Create();
  s.Append(engine::TweenLocalPositionY(head->transform(), 0.3f, 0.3f))
      .AppendCallback([&] { ++called; })
      .OnComplete([&] { ++completed; });
  Step(0.1f);
  engine::Object::Destroy(head);
  // Long enough to pass the 0.3 second end, so zero counts mean the sequence stopped rather than
  // had not got there.
  Step(1);
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(called, 0);
  EXPECT_EQ(completed, 0);
}

TEST(Sequence, RefusesToNestOrToChangeOnceStarted) {
  float x = 0, y = 0;
  Sequence inner = Sequence::Create();
  Sequence outer = Sequence::Create();
  outer.Append(Linear(x, 1, 1));
  // The refused append leaves the length at 1, the length of x's tween alone.
  outer.Append(Tween(inner.id()));  // a sequence is not a tween of a sequence
  EXPECT_FLOAT_EQ(outer.Duration(), 1.0f);
  Step(0.5f);
  Tween late = Linear(y, 1, 1);
  outer.Append(late);  // started: the timeline is fixed
  EXPECT_FLOAT_EQ(outer.Duration(), 1.0f);
  Step(0.5f);
  EXPECT_EQ(x, 1.0f);
  EXPECT_FALSE(outer.IsActive());
  EXPECT_TRUE(late.IsActive());  // it plays on its own
}

}  // namespace
