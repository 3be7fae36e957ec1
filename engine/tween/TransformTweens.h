#pragma once
// Tweens of a transform's position, scale and rotation. Each has the transform as target, so
// Tween::KillTweensOf(transform) stops them and they stop when its game object is destroyed.
// Positions and rotations are in world space unless named Local; rotations are Euler degrees,
// interpolated per axis.
#include <span>

#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

namespace engine {

/// How a path tween reads its points.
struct PathOptions {
  bool closed = false;  ///< back to the first point at the end of each lap
  bool local = false;   ///< points are local positions (in the parent's space), not world ones
  int resolution = 10;  ///< measuring steps per segment between two points (CatmullRomPath)
};

/// World position to `end` over `seconds`.
Tween TweenPosition(Transform* transform, Vec3 end, float seconds);
/// One axis of the world position; the other two are left to other tweens or code.
Tween TweenPositionX(Transform* transform, float end, float seconds);
Tween TweenPositionY(Transform* transform, float end, float seconds);
Tween TweenPositionZ(Transform* transform, float end, float seconds);

/// Local position to `end` over `seconds`.
Tween TweenLocalPosition(Transform* transform, Vec3 end, float seconds);
Tween TweenLocalPositionX(Transform* transform, float end, float seconds);
Tween TweenLocalPositionY(Transform* transform, float end, float seconds);
Tween TweenLocalPositionZ(Transform* transform, float end, float seconds);

/// Local scale to `end` over `seconds`.
Tween TweenLocalScale(Transform* transform, Vec3 end, float seconds);
/// Local scale to `end` on all three axes.
Tween TweenLocalScale(Transform* transform, float end, float seconds);
Tween TweenLocalScaleX(Transform* transform, float end, float seconds);
Tween TweenLocalScaleY(Transform* transform, float end, float seconds);

/// World rotation (Euler degrees) to `end` over `seconds`.
Tween TweenRotation(Transform* transform, Vec3 end, float seconds);
/// Local rotation (Euler degrees) to `end` over `seconds`.
Tween TweenLocalRotation(Transform* transform, Vec3 end, float seconds);

/// Moves the position along a Catmull-Rom path through `points` (CatmullRomPath: even speed along
/// its length), one lap in `seconds`, starting at the first point. Ease and loops as for any tween:
/// a closed path looping with Restart goes round and round. The path is built (and allocated) here,
/// once; the steps allocate nothing.
Tween TweenPath(Transform* transform, std::span<const Vec3> points, float seconds, PathOptions options = {});

}  // namespace engine
