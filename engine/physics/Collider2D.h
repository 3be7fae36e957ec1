#pragma once
// The base of 2D colliders. While alive, enabled and on an active object, a collider takes part in
// the physics step (Physics2D), which reports trigger overlaps to TriggerListener components.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Rigidbody2D;

/// An axis-aligned box in world units.
struct Bounds2D {
  Vec2 min, max;
  /// True when the boxes share some area (touching edges do not count).
  bool Overlaps(const Bounds2D& other) const {
    return min.x < other.max.x && other.min.x < max.x && min.y < other.max.y && other.min.y < max.y;
  }
  Vec2 center() const { return (min + max) * 0.5f; }
  Vec2 size() const { return max - min; }
};

class Collider2D : public Component {
 public:
  /// Centre of the shape in the object's local space.
  Vec2 offset;
  /// Triggers report enter and exit; two solid colliders report nothing (there are no dynamics).
  bool isTrigger = false;

  /// The world box around the shape now: the object's position, scale and rotation applied
  /// (a rotated shape gets the box around its corners).
  virtual Bounds2D WorldBounds() const = 0;
  /// The body this collider belongs to: the nearest Rigidbody2D on its object or an ancestor.
  Rigidbody2D* attachedRigidbody() const;

  ~Collider2D() override;

 protected:
  Collider2D();
  Collider2D(const Collider2D& other);
  /// Ends this collider's overlaps at once, sending the exits.
  void OnDisable() override;

 private:
  friend class Physics2D;
  int registryIndex_ = -1;
};

}  // namespace engine
