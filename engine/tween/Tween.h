#pragma once
// Tweens: a value (float, Vec2, Vec3 or Color) animated from a start to an end over a duration
// through a setter, on scaled time (frozen at time scale 0) or unscaled time. Records come from a
// pool and callbacks live in small inline buffers, so starting a tween during play allocates nothing
// once the pool is warm. A Tween is a generational handle: once the tween has completed or been
// killed the handle is stale and every call on it does nothing.
//
// A tween starts on the next Tweens phase of the frame loop: it waits out its delay, then reads its
// start value through the getter (unless From gave one), then plays its loops and calls OnComplete
// once. A tween whose target object is destroyed stops at once and calls nothing more.
//
// Shortcuts. Each module adds the ones for what it owns in a few lines over Tween::To, with the
// animated thing as target, so Tween::KillTweensOf(thing) finds the tween and the tween stops when
// the thing is destroyed. A fade of a sprite renderer:
//
//   inline Tween TweenAlpha(SpriteRenderer* r, float alpha, float seconds) {
//     return Tween::To(r, [r] { return r->color.a; }, [r](float a) { r->color.a = a; }, alpha, seconds);
//   }
//
// Colours (a `Color` getter and setter), sizes of a rect transform (`Vec2`) and a camera's field of
// view (`float`) follow the same pattern. The lambdas may capture the raw pointer: the setter and
// getter are only called while the target is alive. Transform shortcuts are in
// engine/tween/TransformTweens.h, sequences in engine/tween/Sequence.h.
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "engine/core/Callback.h"
#include "engine/core/Math.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenTarget.h"

namespace engine {

/// How a tween with several loops goes on after each loop: from its start again, or back and forth.
enum class LoopType { Restart, Yoyo };

/// The ease of a tween that sets none (sequences default to Linear).
inline constexpr Ease kDefaultEase = Ease::OutQuad;

/// A generational handle to a pooled tween record; zero is none.
struct TweenId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  friend bool operator==(TweenId, TweenId) = default;
};

/// A tweened value packed in four floats, with the kinds it can be.
struct TweenValue {
  float v[4] = {0, 0, 0, 0};
};
enum class TweenValueKind : std::uint8_t { Float, Vec2, Vec3, Color };

namespace tween_detail {
template <class T>
struct ValueTraits;
template <>
struct ValueTraits<float> {
  static constexpr TweenValueKind kind = TweenValueKind::Float;
  static TweenValue Pack(float x) { return {{x, 0, 0, 0}}; }
  static float Unpack(const TweenValue& p) { return p.v[0]; }
};
template <>
struct ValueTraits<Vec2> {
  static constexpr TweenValueKind kind = TweenValueKind::Vec2;
  static TweenValue Pack(Vec2 x) { return {{x.x, x.y, 0, 0}}; }
  static Vec2 Unpack(const TweenValue& p) { return {p.v[0], p.v[1]}; }
};
template <>
struct ValueTraits<Vec3> {
  static constexpr TweenValueKind kind = TweenValueKind::Vec3;
  static TweenValue Pack(Vec3 x) { return {{x.x, x.y, x.z, 0}}; }
  static Vec3 Unpack(const TweenValue& p) { return {p.v[0], p.v[1], p.v[2]}; }
};
template <>
struct ValueTraits<Color> {
  static constexpr TweenValueKind kind = TweenValueKind::Color;
  static TweenValue Pack(Color x) { return {{x.r, x.g, x.b, x.a}}; }
  static Color Unpack(const TweenValue& p) { return {p.v[0], p.v[1], p.v[2], p.v[3]}; }
};

using Getter = Callback<void(TweenValue&), 64>;
using Setter = Callback<void(const TweenValue&), 64>;
using Action = Callback<void()>;

/// Takes a record from the pool for a value tween (getter may be empty when `from` is given).
TweenId CreateValue(const TweenTarget& target, TweenValueKind kind, Getter getter, Setter setter,
                    const TweenValue* from, const TweenValue& end, float duration);
TweenId CreateSequence();
void SetEase(TweenId id, Ease ease, bool customShape, float overshootOrAmplitude, float period);
void SetDelay(TweenId id, float seconds);
void SetLoops(TweenId id, int count, LoopType type);
void SetUnscaled(TweenId id, bool unscaled);
void SetRelative(TweenId id, bool relative);
void SetTarget(TweenId id, const TweenTarget& target);
void SetFrom(TweenId id, TweenValueKind kind, const TweenValue& from);
void SetOnUpdate(TweenId id, Action action);
void SetOnStepComplete(TweenId id, Action action);
void SetOnComplete(TweenId id, Action action);
bool IsActive(TweenId id);
void Kill(TweenId id, bool complete);
float Elapsed(TweenId id);
}  // namespace tween_detail

/// The options every tween and sequence has; Self is the handle type, so calls chain.
template <class Self>
class TweenOptions {
 public:
  /// The curve; Back and Elastic curves take the default shape.
  Self& SetEase(Ease ease) { return Do(tween_detail::SetEase, ease, false, 0.0f, 0.0f); }
  /// The curve with the overshoot of a Back curve or the amplitude and period of an Elastic one.
  Self& SetEase(Ease ease, float overshootOrAmplitude, float period = 0.0f) {
    return Do(tween_detail::SetEase, ease, true, overshootOrAmplitude, period);
  }
  /// Seconds to wait before the first loop (once, not between loops).
  Self& SetDelay(float seconds) { return Do(tween_detail::SetDelay, seconds); }
  /// Number of loops (-1 forever; 0 is taken as 1) and what each loop after the first does.
  Self& SetLoops(int count, LoopType type = LoopType::Restart) { return Do(tween_detail::SetLoops, count, type); }
  /// true: play on unscaled time, so a time scale of 0 does not stop it.
  Self& SetUpdate(bool unscaled) { return Do(tween_detail::SetUnscaled, unscaled); }
  /// Kill-by-target identity and liveness (a value tween has the target it was made with).
  Self& SetTarget(const TweenTarget& target) { return Do(tween_detail::SetTarget, target); }
  /// Called after every step that moved the tween (after the setter).
  Self& OnUpdate(tween_detail::Action action) { return Do(tween_detail::SetOnUpdate, std::move(action)); }
  /// Called each time a loop ends.
  Self& OnStepComplete(tween_detail::Action action) {
    return Do(tween_detail::SetOnStepComplete, std::move(action));
  }
  /// Called once, when the last loop ends or on Kill(true); never after a plain Kill or a dead target.
  Self& OnComplete(tween_detail::Action action) { return Do(tween_detail::SetOnComplete, std::move(action)); }

  /// Stops the tween. With `complete`, first jumps to its end value and calls OnComplete.
  void Kill(bool complete = false) { tween_detail::Kill(id_, complete); }
  /// True until the tween has completed or been killed (or its target destroyed).
  bool IsActive() const { return tween_detail::IsActive(id_); }
  /// Seconds played, delay and earlier loops included; 0 for a stale handle.
  float Elapsed() const { return tween_detail::Elapsed(id_); }
  TweenId id() const { return id_; }

 protected:
  TweenOptions() = default;
  explicit TweenOptions(TweenId id) : id_(id) {}
  template <class F, class... A>
  Self& Do(F f, A&&... args) {
    f(id_, std::forward<A>(args)...);
    return static_cast<Self&>(*this);
  }
  TweenId id_{};
};

class Tween : public TweenOptions<Tween> {
 public:
  /// A stale handle (none).
  Tween() = default;
  explicit Tween(TweenId id) : TweenOptions(id) {}

  /// Tweens the value that `getter` returns to `end` over `duration` seconds, through `setter`.
  /// The value type (float, Vec2, Vec3, Color) is the getter's return type. Both callables are
  /// stored inline (at most 64 bytes each) and live until the tween's record is reused.
  template <class Get, class Set, class T = std::decay_t<std::invoke_result_t<Get&>>>
  static Tween To(const TweenTarget& target, Get&& getter, Set&& setter, std::type_identity_t<T> end, float duration) {
    using V = tween_detail::ValueTraits<T>;
    tween_detail::Getter get = [g = std::forward<Get>(getter)](TweenValue& out) mutable { out = V::Pack(g()); };
    return Tween(tween_detail::CreateValue(target, V::kind, std::move(get), MakeSetter<T>(std::forward<Set>(setter)),
                                           nullptr, V::Pack(end), duration));
  }
  /// Tweens from `from` to `to` through `setter`, without reading a current value.
  template <class T, class Set>
  static Tween FromTo(const TweenTarget& target, Set&& setter, T from, std::type_identity_t<T> to, float duration) {
    using V = tween_detail::ValueTraits<T>;
    const TweenValue start = V::Pack(from);
    return Tween(tween_detail::CreateValue(target, V::kind, nullptr, MakeSetter<T>(std::forward<Set>(setter)), &start,
                                           V::Pack(to), duration));
  }
  /// A number from `from` to `to`; `onValue(float)` receives every intermediate value.
  template <class Set>
  static Tween Number(const TweenTarget& target, float from, float to, float duration, Set&& onValue) {
    return FromTo<float>(target, std::forward<Set>(onValue), from, to, duration);
  }
  /// Counts whole numbers from `from` to `to` (a score count-up): `onValue(int)` is called with the
  /// nearest integer each time it changes, and with `to` exactly at the end.
  template <class Set>
  static Tween Count(const TweenTarget& target, int from, int to, float duration, Set&& onValue) {
    auto step = [f = std::forward<Set>(onValue), last = from](float x) mutable {
      const int n = static_cast<int>(std::lround(x));
      if (n == last) return;
      last = n;
      f(n);
    };
    return FromTo<float>(target, std::move(step), static_cast<float>(from), static_cast<float>(to), duration);
  }

  /// `end` is an offset from the start value instead of a value.
  Tween& SetRelative(bool relative = true) { return Do(tween_detail::SetRelative, relative); }
  /// Starts from `value` instead of the current value; the setter is called with it at once.
  template <class T>
  Tween& From(T value) {
    using V = tween_detail::ValueTraits<T>;
    return Do(tween_detail::SetFrom, V::kind, V::Pack(value));
  }

  /// Kills every tween and sequence with this target (a sequence also when any tween in it has it);
  /// with `complete` each jumps to its end and calls OnComplete first. Returns how many were killed.
  static int KillTweensOf(const TweenTarget& target, bool complete = false);
  /// True while a live tween (alone or in a sequence) has this target.
  static bool IsTweening(const TweenTarget& target);
  /// Kills every tween and sequence.
  static void KillAll(bool complete = false);
  /// Number of live tweens and sequences at top level (tweens inside a sequence are not counted).
  static int PlayingCount();

  /// Advances every tween by one frame: scaled tweens by `deltaTime`, unscaled ones by
  /// `unscaledDeltaTime` (seconds). The frame loop's Tweens phase calls it with Time's deltas once
  /// a tween has been made; tests may call it directly. Tweens made during the step start next frame.
  static void StepAll(float deltaTime, float unscaledDeltaTime);
  /// Puts the stepping into the frame loop's Tweens phase (done on the first tween; idempotent).
  static void Install();
  /// Adds the stepping to the Tweens phase, replacing an earlier one (the installer of
  /// EngineSystem::Tweens).
  static void InstallFrameSystem();

 private:
  template <class T, class Set>
  static tween_detail::Setter MakeSetter(Set&& setter) {
    return [s = std::forward<Set>(setter)](const TweenValue& v) mutable {
      s(tween_detail::ValueTraits<T>::Unpack(v));
    };
  }
};

}  // namespace engine
