#pragma once
// A rectangle collider: `size` in local units around `offset`.
#include "engine/physics/Collider2D.h"

namespace engine {

class BoxCollider2D : public Collider2D {
 public:
  Vec2 size{1, 1};

  Bounds2D WorldBounds() const override;
};

}  // namespace engine
