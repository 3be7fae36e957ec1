/*
 * Builds tween targets from an identity key and an optional owner. The owner is kept as a slot id
 * instead of a pointer, so liveness can be asked after the object is gone. Null input leaves the
 * key at zero, which matches nothing.
 */
#include "engine/tween/TweenTarget.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

TweenTarget::TweenTarget(const Object* object) {
  if (!object) return;
  key_ = reinterpret_cast<std::uintptr_t>(object);
  owner_ = object->slotId();
  hasOwner_ = true;
}

TweenTarget::TweenTarget(const Transform* transform) {
  if (transform) *this = Of(transform, transform->gameObject());
}

TweenTarget TweenTarget::Of(const void* key, const Object* owner) {
  TweenTarget target;
  target.key_ = reinterpret_cast<std::uintptr_t>(key);
  if (owner) {
    target.owner_ = owner->slotId();
    target.hasOwner_ = true;
  }
  return target;
}

TweenTarget TweenTarget::Id(std::uintptr_t id) {
  TweenTarget target;
  target.key_ = id;
  return target;
}

}  // namespace engine
