/*
 * Each shortcut wraps a read and a write of the transform in a tween that has the transform as its
 * target. World values go through the transform's accessors, while local ones are read and written
 * directly through a pointer to member. The templates handle a single axis, and the path tween
 * drives a progress number instead of a position. The captured raw pointer is used only while the
 * target is alive.
 */
#include "engine/tween/TransformTweens.h"

#include <memory>

#include "engine/tween/CatmullRomPath.h"

namespace engine {
namespace {

// One axis of a Vec3 member or accessor pair: read, change the axis, write back.
template <int Axis>
float& AxisOf(Vec3& v) {
  if constexpr (Axis == 0) return v.x;
  else if constexpr (Axis == 1) return v.y;
  else return v.z;
}

// The position is read afresh on each step and written back whole with one axis replaced. That
// lets an X tween and a Y tween run together without undoing each other.
template <int Axis>
Tween WorldAxis(Transform* t, float end, float seconds) {
  return Tween::To(
      t, [t] { Vec3 p = t->position(); return AxisOf<Axis>(p); },
      [t](float x) {
        Vec3 p = t->position();
        AxisOf<Axis>(p) = x;
        t->SetPosition(p);
      },
      end, seconds);
}

// Touches only the chosen float of the member, so the other two axes need no read and write back.
template <int Axis>
Tween LocalAxis(Transform* t, Vec3 Transform::*member, float end, float seconds) {
  return Tween::To(
      t, [t, member] { return AxisOf<Axis>(t->*member); }, [t, member](float x) { AxisOf<Axis>(t->*member) = x; },
      end, seconds);
}

Tween LocalVector(Transform* t, Vec3 Transform::*member, Vec3 end, float seconds) {
  return Tween::To(
      t, [t, member] { return t->*member; }, [t, member](Vec3 v) { t->*member = v; }, end, seconds);
}

}  // namespace

Tween TweenPosition(Transform* t, Vec3 end, float seconds) {
  return Tween::To(
      t, [t] { return t->position(); }, [t](Vec3 p) { t->SetPosition(p); }, end, seconds);
}
Tween TweenPositionX(Transform* t, float end, float seconds) { return WorldAxis<0>(t, end, seconds); }
Tween TweenPositionY(Transform* t, float end, float seconds) { return WorldAxis<1>(t, end, seconds); }
Tween TweenPositionZ(Transform* t, float end, float seconds) { return WorldAxis<2>(t, end, seconds); }

Tween TweenLocalPosition(Transform* t, Vec3 end, float seconds) {
  return LocalVector(t, &Transform::localPosition, end, seconds);
}
Tween TweenLocalPositionX(Transform* t, float end, float seconds) {
  return LocalAxis<0>(t, &Transform::localPosition, end, seconds);
}
Tween TweenLocalPositionY(Transform* t, float end, float seconds) {
  return LocalAxis<1>(t, &Transform::localPosition, end, seconds);
}
Tween TweenLocalPositionZ(Transform* t, float end, float seconds) {
  return LocalAxis<2>(t, &Transform::localPosition, end, seconds);
}

Tween TweenLocalScale(Transform* t, Vec3 end, float seconds) {
  return LocalVector(t, &Transform::localScale, end, seconds);
}
// Each axis still starts from its own current scale: from (1, 2, 4) to 3, the halfway value is (2,
// 2.5, 3.5).
Tween TweenLocalScale(Transform* t, float end, float seconds) {
  return LocalVector(t, &Transform::localScale, Vec3{end, end, end}, seconds);
}
Tween TweenLocalScaleX(Transform* t, float end, float seconds) {
  return LocalAxis<0>(t, &Transform::localScale, end, seconds);
}
Tween TweenLocalScaleY(Transform* t, float end, float seconds) {
  return LocalAxis<1>(t, &Transform::localScale, end, seconds);
}

// The angles are plain numbers here, so going from 350 to 10 turns back through 180 rather than
// forward across 360.
Tween TweenRotation(Transform* t, Vec3 end, float seconds) {
  return Tween::To(
      t, [t] { return t->eulerAngles(); }, [t](Vec3 e) { t->SetEulerAngles(e); }, end, seconds);
}
Tween TweenLocalRotation(Transform* t, Vec3 end, float seconds) {
  return LocalVector(t, &Transform::localEulerAngles, end, seconds);
}

Tween TweenPath(Transform* t, std::span<const Vec3> points, float seconds, PathOptions options) {
  // The setter shares ownership of the path, which keeps it alive as long as the tween needs it
  // and keeps the capture within the setter's 64 inline bytes.
  auto path = std::make_shared<const CatmullRomPath>(points, options.closed, options.resolution);
  const bool local = options.local;
  // There is no getter, so the transform's current position plays no part; it stays where it is
  // until the first step after the delay.
  return Tween::FromTo<float>(
      t,
      [t, path = std::move(path), local](float progress) {
        // Progress arrives already eased, so a Back or Elastic ease can pass values outside 0 to
        // 1.
        const Vec3 p = path->PointAt(progress);
        if (local) {
          t->localPosition = p;
        } else {
          t->SetPosition(p);
        }
      },
      0.0f, 1.0f, seconds);
}

}  // namespace engine
