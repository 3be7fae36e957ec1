/*
 * Turns the rectangle into an axis-aligned world box by transforming its four corners and keeping
 * their extremes; without a transform the local rectangle is returned as it is.
 */
#include "engine/physics/BoxCollider2D.h"

#include "engine/core/Transform.h"

namespace engine {

Bounds2D BoxCollider2D::WorldBounds() const {
  const Transform* t = transform();
  const Vec2 half = size * 0.5f;
  if (t == nullptr) return {offset - half, offset + half};
  const Mat4 toWorld = t->localToWorld();
  // Starts inverted, so the first corner replaces both ends.
  Bounds2D box{{1e30f, 1e30f}, {-1e30f, -1e30f}};
  for (const Vec2 corner : {Vec2{-half.x, -half.y}, Vec2{half.x, -half.y}, Vec2{half.x, half.y}, Vec2{-half.x, half.y}}) {
    const Vec3 p = toWorld.MultiplyPoint(Vec3(offset + corner));
    box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y)};
    box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y)};
  }
  return box;
}

}  // namespace engine
