/*
 * Ties a collider's lifetime to the Physics2D registry: both constructors register it, the
 * destructor unregisters it, and disabling it ends its overlaps.
 */
#include "engine/physics/Collider2D.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

Collider2D::Collider2D() { Physics2D::Register(this); }

// registryIndex_ is not copied: the copy gets its own place in the registry.
Collider2D::Collider2D(const Collider2D& other) : Component(other), offset(other.offset), isTrigger(other.isTrigger) {
  Physics2D::Register(this);
}

Collider2D::~Collider2D() { Physics2D::Unregister(this); }

void Collider2D::OnDisable() { Physics2D::EndOverlaps(this); }

Rigidbody2D* Collider2D::attachedRigidbody() const {
  for (const Transform* t = transform(); t != nullptr; t = t->parent())
    if (auto* body = t->gameObject()->GetComponent<Rigidbody2D>()) return body;
  return nullptr;
}

}  // namespace engine
