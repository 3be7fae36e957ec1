/*
 * Plays pooled tween records frame by frame. StepAll visits the top-level records and Advance
 * spends the frame's time on delay and loops; Render then turns the loop position into an eased
 * value or a sequence playhead. A sequence evaluates its children itself, so they are never
 * advanced on their own. User callbacks can kill the record being played, which is why live is
 * tested again after calls that may run one. Handles reach records only through TweenPool::Find.
 */
#include "engine/tween/Tween.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenPool.h"

namespace engine {
namespace tween_detail {
namespace {

using Kind = TweenRecord::Kind;

// A tween whose step covers more loops than this finishes the rest on later frames.
constexpr int kMaxLoopsPerStep = 1000;

void Begin(TweenRecord& r);
void EvaluateChild(std::uint32_t index, float local, bool backward);
void GotoSequence(std::uint32_t index, float to);
void RewindSequence(std::uint32_t index);

float Progress(const TweenRecord& r, float p) {
  return r.customShape ? ApplyEase(r.ease, p, r.overshootOrAmplitude, r.period) : ApplyEase(r.ease, p);
}

// Loops count from 0, so odd ones run backward: two Yoyo loops finish at the start value, three at
// the end value.
bool Backward(const TweenRecord& r, int loopIndex) { return r.loopType == LoopType::Yoyo && loopIndex % 2 == 1; }

void ApplyValue(TweenRecord& r, float eased) {
  if (!r.setter || !r.target.IsAlive()) return;
  TweenValue v;
  // The eased value is not clamped, so curves can overshoot: from 2 to 6 at 1.1 gives 6.4.
  // Components the value kind lacks are packed as 0 at both ends.
  for (int i = 0; i < 4; ++i) v.v[i] = r.start.v[i] * (1.0f - eased) + r.end.v[i] * eased;  // exact at both ends
  r.setter(v);
}

// Puts a top-level record at its loopIndex and loopTime.
void Render(std::uint32_t index) {
  TweenRecord& r = TweenPool::At(index);
  float p = r.duration > 0 ? r.loopTime / r.duration : 1.0f;
  if (Backward(r, r.loopIndex)) p = 1.0f - p;
  const float eased = Progress(r, p);
  if (r.kind == Kind::Value) {
    ApplyValue(r, eased);
  } else if (r.kind == Kind::Sequence) {
    // Unlike a value, a playhead must stay on the timeline, so an overshooting ease is held at its
    // ends.
    GotoSequence(index, Clamp01(eased) * r.duration);
  }
}

void ReleaseTree(std::uint32_t index) {
  TweenRecord& r = TweenPool::At(index);
  // The next link is read after the child is released, so Release has to leave it in place.
  for (std::uint32_t c = r.firstChild; c != kNone; c = TweenPool::At(c).next) TweenPool::Release(c);
  TweenPool::Release(index);
}

void Finish(std::uint32_t index) {
  TweenRecord& r = TweenPool::At(index);
  // Set before the callback so that a Kill(true) made inside it only releases the record and does
  // not complete it a second time.
  r.completing = true;
  if (r.onComplete && r.target.IsAlive()) r.onComplete();
  ReleaseTree(index);
}

void JumpToEnd(std::uint32_t index) {
  TweenRecord& r = TweenPool::At(index);
  r.delayElapsed = r.delay;
  if (!r.started) Begin(r);
  // An endless tween has no last loop, so it stays in its current one and goes to the end of that.
  if (r.loops > 0) {
    r.loopIndex = r.loops - 1;
    r.completedLoops = r.loops;
  }
  r.loopTime = r.duration;
  Render(index);
}

void KillRecord(std::uint32_t index, bool complete) {
  TweenRecord& r = TweenPool::At(index);
  if (!r.live) return;
  // With a dead target there is nothing to jump, so the record is released without callbacks.
  if (complete && !r.completing && r.target.IsAlive()) {
    JumpToEnd(index);
    // Rendering a sequence may run a child's callback that has already killed it.
    if (!r.live) return;
    Finish(index);
    return;
  }
  ReleaseTree(index);
}

std::uint32_t RootOf(std::uint32_t index) {
  while (TweenPool::At(index).parent != kNone) index = TweenPool::At(index).parent;
  return index;
}

// Moves a top-level record on by `dt` seconds of its own clock, calling its callbacks.
void Advance(std::uint32_t index, float dt) {
  TweenRecord& r = TweenPool::At(index);
  // The negated test also turns NaN into 0. A zero step still begins a tween without delay and
  // applies its first value.
  if (!(dt > 0.0f)) dt = 0.0f;
  if (r.delayElapsed < r.delay) {
    r.delayElapsed += dt;
    if (r.delayElapsed < r.delay) return;
    // Time beyond the delay goes into the first loop: delay 0.5, elapsed 0.4 and a step of 0.25
    // leave 0.15 to play.
    dt = r.delayElapsed - r.delay;
    r.delayElapsed = r.delay;
  }
  if (!r.started) {
    Begin(r);
    if (!r.live) return;
  }
  const float duration = r.duration;
  if (duration <= 0.0f) {  // nothing to play: straight to the end (forever included)
    JumpToEnd(index);
    if (r.live && r.onUpdate) r.onUpdate();
    if (r.live) Finish(index);
    return;
  }
  float remaining = dt;
  // Each pass plays to the end of one loop or uses up the time. With duration 1, loopTime 0.75 and
  // a step of 0.5, the first pass renders the end of the loop and the second renders 0.25 of the
  // next.
  for (int guard = 0; r.live; ++guard) {
    if (r.loopTime >= duration) {  // a loop ended exactly on the last step and more remain
      // With no time left the tween rests on its end value; the wrap to the next loop waits for a
      // step that has time to spend.
      if (remaining <= 0.0f || guard >= kMaxLoopsPerStep) return;
      r.loopTime = 0;
      ++r.loopIndex;
      // A Yoyo sequence is not rewound, because its next loop moves the playhead back through the
      // children.
      if (r.kind == Kind::Sequence && r.loopType == LoopType::Restart) RewindSequence(index);
      if (!r.live) return;
    }
    const float t = r.loopTime + remaining;
    if (t < duration) {
      r.loopTime = t;
      Render(index);
      if (r.live && r.onUpdate) r.onUpdate();
      return;
    }
    remaining = t - duration;
    r.loopTime = duration;
    Render(index);
    if (r.live && r.onUpdate) r.onUpdate();
    if (!r.live) return;
    ++r.completedLoops;
    if (r.onStepComplete) r.onStepComplete();
    if (!r.live) return;
    // Counting with >= also ends a tween whose loops were lowered during play to fewer than it has
    // completed.
    if (r.loops > 0 && r.completedLoops >= r.loops) {
      Finish(index);
      return;
    }
  }
}

// The record for an option call, or nullptr (with a warning when the option is locked).
TweenRecord* ForTiming(TweenId id, const char* option) {
  TweenRecord* r = TweenPool::Find(id);
  // Link has already used the delay and loops for the child's Span and the sequence's duration, so
  // a later change would not fit the timeline.
  if (r && r->parent != kNone) {
    Log::Warning(std::string("Tween: ") + option + " is ignored on a tween that is already in a sequence");
    return nullptr;
  }
  return r;
}

// Reads the start value once the tween's delay has passed.
void Begin(TweenRecord& r) {
  r.started = true;
  r.delayElapsed = r.delay;
  if (r.kind != Kind::Value) return;
  if (!r.hasFrom && r.getter && r.target.IsAlive()) r.getter(r.start);
  // The offset becomes an absolute end once: start 3 and offset 2 give 5. Since a record begins
  // only once, later loops do not add it again.
  if (r.relative) {
    for (int i = 0; i < 4; ++i) r.end.v[i] += r.start.v[i];
  }
}

void EvaluateChild(std::uint32_t index, float local, bool backward) {
  TweenRecord& c = TweenPool::At(index);
  float t = local - c.delay;
  if (!c.started) {
    // A child still in its delay, or touched only at its start by a backward move, has not begun,
    // so its start value is not read too early.
    if (t < 0.0f || (t <= 0.0f && backward)) return;
    Begin(c);
  }
  if (t < 0.0f) t = 0.0f;
  const int loops = c.loops < 1 ? 1 : c.loops;
  float p;
  if (c.duration <= 0.0f) {
    c.loopIndex = loops - 1;
    c.loopTime = 0;
    // Without duration there are only two states: the start value when moved back to the
    // beginning, otherwise the end value.
    p = backward && t <= 0.0f ? 0.0f : 1.0f;
  } else {
    int k;
    float inLoop;
    if (t >= c.duration * static_cast<float>(loops)) {
      k = loops - 1;
      inLoop = c.duration;
    } else {
      k = static_cast<int>(std::floor(t / c.duration));
      inLoop = t - static_cast<float>(k) * c.duration;
      // For duration 1 and t = 2 the division gives loop 2 at 0, which becomes loop 1 at 1. A
      // Restart child thus shows its end value there instead of snapping to its start.
      if (inLoop <= 0.0f && k > 0) {  // the end of a loop, not the start of the next
        --k;
        inLoop = c.duration;
      }
    }
    c.loopIndex = k;
    c.loopTime = inLoop;
    p = inLoop / c.duration;
    if (Backward(c, k)) p = 1.0f - p;
  }
  ApplyValue(c, Progress(c, p));
  if (c.live && c.onUpdate) c.onUpdate();
}

void GotoSequence(std::uint32_t index, float to) {
  TweenRecord& s = TweenPool::At(index);
  const float from = s.playhead;
  if (to == from) return;
  // Stored before any child runs, so a callback that moves this sequence again starts from the new
  // position.
  s.playhead = to;
  const bool forward = to > from;
  // Forward play applies later starts last, so they win an overlap; backward play reverses the
  // order, so the earlier tween has the last word.
  std::uint32_t c = forward ? s.firstChild : s.lastChild;
  while (c != kNone && s.live) {
    TweenRecord& child = TweenPool::At(c);
    const float begin = child.startAt;
    const float end = begin + child.Span();
    if (child.kind == Kind::Callback) {
      // The position being left is excluded and the one reached is included, so a callback exactly
      // at a Yoyo turning point fires once, not on both sides.
      const bool crossed = forward ? (from < begin && begin <= to) : (to <= begin && begin < from);
      if (crossed && child.onComplete) child.onComplete();
    } else if (forward) {
      if (to >= begin && from < end) {
        // Capping at the child's end makes a step that jumps past it still land on its final
        // value.
        EvaluateChild(c, std::fmin(to - begin, end - begin), false);
        if (s.live && child.onComplete && end <= to) child.onComplete();
      }
    } else if (from > begin && to <= end) {
      EvaluateChild(c, std::fmax(to - begin, 0.0f), true);
    }
    c = forward ? child.next : child.prev;
  }
}

void RewindSequence(std::uint32_t index) {
  TweenRecord& s = TweenPool::At(index);
  // Going from last to first leaves the earliest tween's start value when several drive the same
  // thing. Timeline callbacks are skipped.
  for (std::uint32_t c = s.lastChild; c != kNone && s.live; c = TweenPool::At(c).prev) {
    if (TweenPool::At(c).kind == Kind::Value && TweenPool::At(c).started) EvaluateChild(c, 0.0f, true);
  }
  // From a playhead of 0, a callback placed at 0 would not count as crossed in the next loop.
  s.playhead = kBeforeStart;
}

}  // namespace

TweenId CreateValue(const TweenTarget& target, TweenValueKind kind, Getter getter, Setter setter,
                    const TweenValue* from, const TweenValue& end, float duration) {
  Tween::Install();
  const std::uint32_t index = TweenPool::Acquire();
  TweenRecord& r = TweenPool::At(index);
  r.kind = Kind::Value;
  r.valueKind = kind;
  r.target = target;
  r.getter = std::move(getter);
  r.setter = std::move(setter);
  r.end = end;
  // Negative and NaN durations become 0, which Advance takes straight to the end.
  r.duration = duration > 0.0f ? duration : 0.0f;
  if (from) {
    r.start = *from;
    r.hasFrom = true;
  }
  return {index, r.generation};
}

TweenId CreateSequence() {
  Tween::Install();
  const std::uint32_t index = TweenPool::Acquire();
  TweenRecord& r = TweenPool::At(index);
  r.kind = Kind::Sequence;
  r.ease = Ease::Linear;
  return {index, r.generation};
}

void SetEase(TweenId id, Ease ease, bool customShape, float overshootOrAmplitude, float period) {
  if (TweenRecord* r = TweenPool::Find(id)) {
    r->ease = ease;
    r->customShape = customShape;
    r->overshootOrAmplitude = overshootOrAmplitude;
    r->period = period;
  }
}

void SetDelay(TweenId id, float seconds) {
  if (TweenRecord* r = ForTiming(id, "SetDelay")) {
    // Once the tween has started its delay has been spent, so a later change is ignored.
    if (!r->started) r->delay = seconds > 0.0f ? seconds : 0.0f;
  }
}

void SetLoops(TweenId id, int count, LoopType type) {
  if (TweenRecord* r = ForTiming(id, "SetLoops")) {
    r->loops = count < 0 ? -1 : (count == 0 ? 1 : count);
    r->loopType = type;
  }
}

void SetUnscaled(TweenId id, bool unscaled) {
  if (TweenRecord* r = TweenPool::Find(id)) r->unscaled = unscaled;
}

// Locked after the start because Begin has already folded the offset into the end value.
void SetRelative(TweenId id, bool relative) {
  if (TweenRecord* r = TweenPool::Find(id); r && !r->started) r->relative = relative;
}

void SetTarget(TweenId id, const TweenTarget& target) {
  if (TweenRecord* r = TweenPool::Find(id)) r->target = target;
}

void SetFrom(TweenId id, TweenValueKind kind, const TweenValue& from) {
  TweenRecord* r = TweenPool::Find(id);
  if (!r || r->started || r->kind != Kind::Value) return;
  if (r->valueKind != kind) {
    Log::Warning("Tween: From was given a value of another type than the tween's");
    return;
  }
  r->start = from;
  r->hasFrom = true;
  // Applied at once so that the value shows through the delay, before the first step.
  if (r->setter && r->target.IsAlive()) r->setter(from);
}

void SetOnUpdate(TweenId id, Action action) {
  if (TweenRecord* r = TweenPool::Find(id)) r->onUpdate = std::move(action);
}

void SetOnStepComplete(TweenId id, Action action) {
  if (TweenRecord* r = TweenPool::Find(id)) r->onStepComplete = std::move(action);
}

void SetOnComplete(TweenId id, Action action) {
  if (TweenRecord* r = TweenPool::Find(id)) r->onComplete = std::move(action);
}

bool IsActive(TweenId id) {
  const TweenRecord* r = TweenPool::Find(id);
  // A child also depends on its sequence's target, since losing that releases the whole tree.
  return r && r->target.IsAlive() && TweenPool::At(RootOf(id.index)).target.IsAlive();
}

void Kill(TweenId id, bool complete) {
  if (TweenPool::Find(id)) KillRecord(RootOf(id.index), complete);
}

float Elapsed(TweenId id) {
  const TweenRecord* r = TweenPool::Find(id);
  if (!r) return 0.0f;
  // With delay 1, duration 3, loop index 2 and loopTime 0.5 this is 1 + 6 + 0.5 = 7.5.
  return r->delayElapsed + static_cast<float>(r->loopIndex) * r->duration + r->loopTime;
}

}  // namespace tween_detail

using tween_detail::TweenPool;
using tween_detail::TweenRecord;

int Tween::KillTweensOf(const TweenTarget& target, bool complete) {
  if (!target.IsSome()) return 0;
  int killed = 0;
  const auto& active = TweenPool::Active();
  // Fixed before the loop because completing a tween can run callbacks that make new ones.
  const std::size_t count = active.size();
  for (std::size_t i = 0; i < count; ++i) {
    const TweenRecord& r = TweenPool::At(active[i]);
    if (!r.live || !r.target.Matches(target)) continue;
    // A match inside a sequence kills the whole sequence. Its other records are then no longer
    // live, so it counts once.
    const std::uint32_t root = tween_detail::RootOf(active[i]);
    if (!TweenPool::At(root).live) continue;
    tween_detail::KillRecord(root, complete);
    ++killed;
  }
  return killed;
}

bool Tween::IsTweening(const TweenTarget& target) {
  if (!target.IsSome()) return false;
  for (const std::uint32_t index : TweenPool::Active()) {
    const TweenRecord& r = TweenPool::At(index);
    if (r.live && r.target.Matches(target) && r.target.IsAlive() &&
        TweenPool::At(tween_detail::RootOf(index)).target.IsAlive()) {
      return true;
    }
  }
  return false;
}

void Tween::KillAll(bool complete) {
  const auto& active = TweenPool::Active();
  const std::size_t count = active.size();
  for (std::size_t i = 0; i < count; ++i) {
    const TweenRecord& r = TweenPool::At(active[i]);
    if (r.live && r.parent == tween_detail::kNone) tween_detail::KillRecord(active[i], complete);
  }
  // During a step, StepAll is still walking the active list by position and compacts it itself
  // afterwards.
  if (!TweenPool::Stepping()) TweenPool::Compact();
}

int Tween::PlayingCount() {
  int playing = 0;
  for (const std::uint32_t index : TweenPool::Active()) {
    const TweenRecord& r = TweenPool::At(index);
    if (r.live && r.parent == tween_detail::kNone) ++playing;
  }
  return playing;
}

void Tween::StepAll(float deltaTime, float unscaledDeltaTime) {
  if (TweenPool::Stepping()) return;  // a callback stepping again would replay this frame
  TweenPool::SetStepping(true);
  const auto& active = TweenPool::Active();
  const std::size_t count = active.size();  // tweens made during the step start next frame
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t index = active[i];
    TweenRecord& r = TweenPool::At(index);
    // Children are moved by their sequence, so they follow its clock and ignore their own unscaled
    // setting.
    if (!r.live || r.parent != tween_detail::kNone) continue;
    if (!r.target.IsAlive()) {
      tween_detail::ReleaseTree(index);
      continue;
    }
    tween_detail::Advance(index, r.unscaled ? unscaledDeltaTime : deltaTime);
  }
  TweenPool::SetStepping(false);
  TweenPool::Compact();
}

namespace {
int tweenSystem = 0;  // id of the Tweens-phase system; 0 until installed

}  // namespace

// Runs on first use and as the engine's installer (Initialize, reset), which may find the system
// still in place, so it replaces it rather than adding a second one.
void Tween::InstallFrameSystem() {
  Engine::RemoveSystem(tweenSystem);
  tweenSystem = Engine::AddSystem(FramePhase::Tweens,
                                  [] { Tween::StepAll(Time::deltaTime(), Time::unscaledDeltaTime()); });
}

void Tween::Install() {
  // Runs for each tween or sequence made; the stored id keeps it from adding the system again.
  if (tweenSystem == 0) InstallFrameSystem();
}

}  // namespace engine
