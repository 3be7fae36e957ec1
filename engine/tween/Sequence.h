#pragma once
// A sequence: tweens and callbacks laid on one timeline, played as one tween with its own delay,
// loops, ease (Linear unless set) and callbacks. A tween handed to a sequence belongs to it: set the
// tween's own options (ease, delay, loops) before adding it; its handle then only answers IsActive.
// Killing a tween that is in a sequence kills the sequence. Tweens in a sequence read their start
// value when the timeline first reaches them and keep it over the sequence's loops. Sequences do not
// nest, and a tween in a sequence plays its loops a finite number of times (forever counts as once);
// its OnUpdate and OnComplete run as the timeline plays it forward, its OnStepComplete never.
#include "engine/tween/Tween.h"

namespace engine {

namespace tween_detail {
void Append(TweenId sequence, TweenId tween);
void Join(TweenId sequence, TweenId tween);
void Insert(TweenId sequence, float at, TweenId tween);
void AppendInterval(TweenId sequence, float seconds);
void InsertCallback(TweenId sequence, float at, Action action);
void AppendCallback(TweenId sequence, Action action);
float Duration(TweenId sequence);
}  // namespace tween_detail

class Sequence : public TweenOptions<Sequence> {
 public:
  /// A stale handle (none).
  Sequence() = default;
  /// An empty sequence from the pool; it starts playing on the next Tweens phase.
  static Sequence Create() { return Sequence(tween_detail::CreateSequence()); }

  /// Adds `tween` at the end of the timeline. The first tween added also gives the sequence its
  /// target when it has none, so the sequence stops when that object is destroyed.
  Sequence& Append(Tween tween) { return Do(tween_detail::Append, tween.id()); }
  /// Adds `tween` at the start time of the last thing added (so both play together).
  Sequence& Join(Tween tween) { return Do(tween_detail::Join, tween.id()); }
  /// Adds `tween` at `seconds` from the start of the timeline.
  Sequence& Insert(float seconds, Tween tween) { return Do(tween_detail::Insert, seconds, tween.id()); }
  /// Adds a pause of `seconds` at the end of the timeline.
  Sequence& AppendInterval(float seconds) { return Do(tween_detail::AppendInterval, seconds); }
  /// Calls `action` when the timeline reaches its current end (each loop, either direction).
  Sequence& AppendCallback(tween_detail::Action action) { return Do(tween_detail::AppendCallback, std::move(action)); }
  /// Calls `action` when the timeline passes `seconds` (each loop, either direction).
  Sequence& InsertCallback(float seconds, tween_detail::Action action) {
    return Do(tween_detail::InsertCallback, seconds, std::move(action));
  }
  /// Seconds of one loop of the timeline (without delay); 0 for a stale handle.
  float Duration() const { return tween_detail::Duration(id_); }

 private:
  explicit Sequence(TweenId id) : TweenOptions(id) {}
};

}  // namespace engine
