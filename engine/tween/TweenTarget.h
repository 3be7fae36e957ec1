#pragma once
// What a tween animates, for killing by target and for liveness: an identity key, and optionally
// the object whose destruction stops the tween (its callbacks are then never called).
#include <cstdint>

#include "engine/core/Object.h"

namespace engine {

class Transform;

class TweenTarget {
 public:
  /// No target: the tween cannot be killed by target and never dies with an object.
  TweenTarget() = default;
  /// An engine object (game object or component): identity and liveness. Null means none.
  TweenTarget(const Object* object);  // NOLINT: any object reads naturally as a target
  /// A transform: identity of the transform, liveness of its game object. Null means none.
  TweenTarget(const Transform* transform);  // NOLINT
  /// Any address as identity (a plain struct, a field), with the liveness of `owner` (may be null).
  static TweenTarget Of(const void* key, const Object* owner = nullptr);
  /// A raw number as identity, no liveness.
  static TweenTarget Id(std::uintptr_t id);

  /// True when the target names something.
  bool IsSome() const { return key_ != 0; }
  /// False once the owning object is destroyed; true for targets without an owner.
  bool IsAlive() const { return !hasOwner_ || ObjectSlots::Lookup(owner_) != nullptr; }
  /// Same identity (two "none" targets never match).
  bool Matches(const TweenTarget& other) const { return key_ != 0 && key_ == other.key_; }

 private:
  std::uintptr_t key_ = 0;
  ObjectSlots::Id owner_{};
  bool hasOwner_ = false;
};

}  // namespace engine
