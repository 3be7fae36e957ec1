#pragma once
// Where a game object sits: local position, rotation (Euler degrees) and scale relative to its
// parent. A Transform belongs to its GameObject; a parent owns its children (destroying a parent
// destroys them). World values are computed from the parent chain when asked.
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class GameObject;

class Transform {
 public:
  Vec3 localPosition;
  Vec3 localEulerAngles;
  Vec3 localScale{1, 1, 1};

  /// World position.
  Vec3 position() const;
  /// Moves so that the world position becomes `world`.
  void SetPosition(Vec3 world);
  /// World rotation as Euler degrees (exact for rotations about z, as in 2D).
  Vec3 eulerAngles() const;
  void SetEulerAngles(Vec3 world);
  /// World scale, ignoring the shear a rotated parent can introduce.
  Vec3 lossyScale() const;
  /// Moves by `delta` in world space.
  void Translate(Vec3 delta) { SetPosition(position() + delta); }

  Transform* parent() const { return parent_; }
  /// Re-parents (nullptr: a root of the object's scene). With worldPositionStays the world position,
  /// rotation and scale are kept; otherwise the local values are. Parenting under a descendant or a
  /// dead transform is refused with a warning.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  /// Children in sibling order, including children whose destruction is pending this frame.
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  /// The descendant at a path of child names separated by '/' ("bg/coin/txt"), or nullptr.
  /// Dead children are skipped. An empty path finds this transform.
  Transform* Find(std::string_view path) const;
  /// True when this is `ancestor` or lies below it.
  bool IsChildOf(const Transform* ancestor) const;

  GameObject* gameObject() const { return gameObject_; }
  Mat4 localToWorld() const;
  Mat4 worldToLocal() const { return localToWorld().Inverse(); }
  Mat4 localMatrix() const { return Mat4::TRS(localPosition, localEulerAngles, localScale); }
  /// Local point to world point.
  Vec3 TransformPoint(Vec3 local) const { return localToWorld().MultiplyPoint(local); }
  /// World point to local point.
  Vec3 InverseTransformPoint(Vec3 world) const { return worldToLocal().MultiplyPoint(world); }

  /// Position among the parent's children (or among the scene's roots).
  int GetSiblingIndex() const;
  /// Moves among the siblings; the index is clamped.
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();

  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

 private:
  friend class GameObject;
  friend class Lifecycle;
  explicit Transform(GameObject* owner) : gameObject_(owner) {}
  ~Transform() = default;
  std::vector<Transform*>* Siblings() const;

  GameObject* gameObject_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace engine
