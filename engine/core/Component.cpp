/*
 * Handles a component's enabled switch, active test and copying, leaving the effects of a switch
 * to Lifecycle.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"

namespace engine {

// Owner, routines and lifecycle flags keep their defaults, so the copy starts unattached and not
// yet awoken.
Component::Component(const Component& other) : Object(other), cloner_(other.cloner_), enabled_(other.enabled_) {}

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Lifecycle::Refresh(this);
}

bool Component::isActiveAndEnabled() const {
  return IsAlive() && enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

Component* Component::Clone() const { return cloner_ ? cloner_(*this) : nullptr; }

}  // namespace engine
