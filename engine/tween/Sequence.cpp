/*
 * Builds the timeline of a sequence from pooled records. Each public function works out a start
 * time, and Link then threads the child into a list ordered by that time and stretches the
 * sequence's duration over it. Building is possible only until the sequence starts; the playing
 * code walks the same list in both directions.
 */
#include "engine/tween/Sequence.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/tween/TweenPool.h"

namespace engine::tween_detail {
namespace {

using Kind = TweenRecord::Kind;

// The sequence behind `id` while it may still be built, or nullptr.
TweenRecord* Building(TweenId id) {
  TweenRecord* s = TweenPool::Find(id);
  if (!s || s->kind != Kind::Sequence) return nullptr;
  if (s->started) {
    Log::Warning("Tween: a sequence cannot be changed once it has started");
    return nullptr;
  }
  return s;
}

// Links `child` into the sequence at `at` seconds, keeping children ordered by start time (ties in
// the order added), so later tweens of the same value win when played forward.
void Link(std::uint32_t sequence, std::uint32_t child, float at) {
  TweenRecord& s = TweenPool::At(sequence);
  TweenRecord& c = TweenPool::At(child);
  c.parent = sequence;
  c.startAt = at;
  // Searching from the back makes appending cheap, and the strict comparison puts a tie last:
  // adding 1 to starts 0, 1, 2 places it between 1 and 2.
  std::uint32_t after = s.lastChild;
  while (after != kNone && TweenPool::At(after).startAt > at) after = TweenPool::At(after).prev;
  c.prev = after;
  c.next = after == kNone ? s.firstChild : TweenPool::At(after).next;
  if (c.prev != kNone) TweenPool::At(c.prev).next = child; else s.firstChild = child;
  if (c.next != kNone) TweenPool::At(c.next).prev = child; else s.lastChild = child;
  s.lastAdded = at;
  s.duration = std::max(s.duration, at + c.Span());
}

// When either handle is stale nothing is linked, so a tween offered to a stale sequence keeps
// playing on its own.
void AddTween(TweenId sequence, TweenId tween, float at) {
  TweenRecord* s = Building(sequence);
  TweenRecord* c = TweenPool::Find(tween);
  if (!s || !c) return;
  if (c->kind == Kind::Sequence) {
    Log::Warning("Tween: a sequence cannot hold another sequence");
    return;
  }
  if (c->parent != kNone || c->started) {
    Log::Warning("Tween: a tween that is in a sequence or has started cannot be added to a sequence");
    return;
  }
  // An endless child would have no finite end to lay on the timeline, so this must happen before
  // Link reads its Span.
  if (c->loops < 0) c->loops = 1;
  Link(sequence.index, tween.index, std::max(at, 0.0f));
  if (!s->target.IsSome()) s->target = c->target;
}

}  // namespace

void Append(TweenId sequence, TweenId tween) {
  if (const TweenRecord* s = TweenPool::Find(sequence)) AddTween(sequence, tween, s->duration);
}

void Join(TweenId sequence, TweenId tween) {
  if (const TweenRecord* s = TweenPool::Find(sequence)) AddTween(sequence, tween, s->lastAdded);
}

void Insert(TweenId sequence, float at, TweenId tween) { AddTween(sequence, tween, at); }

void AppendInterval(TweenId sequence, float seconds) {
  if (TweenRecord* s = Building(sequence)) {
    // The pause counts as the last thing added. After 2 seconds of content, a pause of 1 lets Join
    // start at 2 and Append at 3.
    s->lastAdded = s->duration;
    s->duration += std::max(seconds, 0.0f);
  }
}

void InsertCallback(TweenId sequence, float at, Action action) {
  // Checked before Acquire, so a refused call takes no record from the pool.
  if (!Building(sequence)) return;
  const std::uint32_t index = TweenPool::Acquire();
  TweenRecord& c = TweenPool::At(index);
  c.kind = Kind::Callback;
  // A callback child keeps its action in onComplete, which the sequence calls when the playhead
  // crosses startAt.
  c.onComplete = std::move(action);
  Link(sequence.index, index, std::max(at, 0.0f));
}

void AppendCallback(TweenId sequence, Action action) {
  if (const TweenRecord* s = TweenPool::Find(sequence)) InsertCallback(sequence, s->duration, std::move(action));
}

float Duration(TweenId sequence) {
  const TweenRecord* s = TweenPool::Find(sequence);
  return s ? s->duration : 0.0f;
}

}  // namespace engine::tween_detail
