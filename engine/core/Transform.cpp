/*
 * Keeps the tree of transforms and derives world values from it by walking parent_ up to the root
 * on each call, so nothing is cached and the cost grows with depth. The world setters go the other
 * way and turn a world value into the local field through the parent. Siblings picks the list a
 * transform stands in, its parent's children_ or its scene's roots_, for the code that re-parents
 * and reorders.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

Mat4 Transform::localToWorld() const {
  Mat4 m = localMatrix();
  // Each ancestor's matrix goes on the left, so a point passes through this object's own matrix
  // first and the root's last.
  for (const Transform* p = parent_; p; p = p->parent_) m = p->localMatrix() * m;
  return m;
}

Vec3 Transform::position() const {
  return parent_ ? parent_->localToWorld().MultiplyPoint(localPosition) : localPosition;
}

void Transform::SetPosition(Vec3 world) {
  localPosition = parent_ ? parent_->worldToLocal().MultiplyPoint(world) : world;
}

Vec3 Transform::eulerAngles() const {
  Vec3 e = localEulerAngles;
  // Angles are summed per axis, not composed: 45 under a parent at 30 gives 75. SetEulerAngles
  // subtracts the same sum, so the two agree.
  for (const Transform* p = parent_; p; p = p->parent_) e += p->localEulerAngles;
  return e;
}

void Transform::SetEulerAngles(Vec3 world) {
  localEulerAngles = parent_ ? world - parent_->eulerAngles() : world;
}

Vec3 Transform::lossyScale() const {
  Vec3 s = localScale;
  for (const Transform* p = parent_; p; p = p->parent_) s = Scale(s, p->localScale);
  return s;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

std::vector<Transform*>* Transform::Siblings() const {
  if (parent_) return &parent_->children_;
  Scene* scene = gameObject_->scene_;
  return scene ? &scene->roots_ : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // IsChildOf starts at the transform itself, so this also refuses parent == this. A cycle would
  // make every walk up the chain endless.
  if (parent && (parent->IsChildOf(this) || !parent->gameObject_->IsAlive())) {
    Log::Warning("Transform::SetParent: \"" + gameObject_->name() + "\" cannot go under \"" +
                 parent->gameObject_->name() + "\"");
    return;
  }
  const bool wasActive = gameObject_->activeInHierarchy();
  // Read before the links change, because these values are computed through the old parent_.
  const Vec3 worldPosition = position(), worldEuler = eulerAngles(), worldScale = lossyScale();
  Scene* scene = gameObject_->scene();
  // Must run while parent_ and scene_ are still the old ones: Siblings chooses the list by them.
  if (std::vector<Transform*>* siblings = Siblings()) std::erase(*siblings, this);
  gameObject_->scene_ = nullptr;
  parent_ = parent;
  if (parent) {
    parent->children_.push_back(this);
  } else {
    if (!scene) scene = SceneManager::activeScene();
    gameObject_->scene_ = scene;
    scene->roots_.push_back(this);
  }
  if (worldPositionStays) {
    SetPosition(worldPosition);
    SetEulerAngles(worldEuler);
    const Vec3 parentScale = parent ? parent->lossyScale() : Vec3{1, 1, 1};
    // A parent scale of 0 cannot be divided out, so the world value is stored as it is; otherwise
    // world 6 under parent 2 gives local 3.
    auto divide = [](float a, float b) { return b == 0 ? a : a / b; };
    localScale = {divide(worldScale.x, parentScale.x), divide(worldScale.y, parentScale.y),
                  divide(worldScale.z, parentScale.z)};
  }
  if (gameObject_->IsAlive() && wasActive != gameObject_->activeInHierarchy()) Lifecycle::RefreshTree(gameObject_);
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)];
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (name.empty()) continue;
    const Transform* next = nullptr;
    // The first living child of that name is taken for good: with two children "bg", a path that
    // exists only under the second is not found.
    for (const Transform* child : at->children_)
      if (child->gameObject_->IsAlive() && child->gameObject_->name() == name) {
        next = child;
        break;
      }
    if (!next) return nullptr;
    at = next;
  }
  return const_cast<Transform*>(at);
}

int Transform::GetSiblingIndex() const {
  const std::vector<Transform*>* siblings = Siblings();
  if (!siblings) return 0;
  auto it = std::find(siblings->begin(), siblings->end(), this);
  return it == siblings->end() ? 0 : static_cast<int>(it - siblings->begin());
}

void Transform::SetSiblingIndex(int index) {
  std::vector<Transform*>* siblings = Siblings();
  if (!siblings || siblings->empty()) return;
  std::erase(*siblings, this);
  // The size is read after the erase, so in a list of 4 an index of 9 becomes 3, the last place.
  index = Clamp(index, 0, static_cast<int>(siblings->size()));
  siblings->insert(siblings->begin() + index, this);
}

void Transform::SetAsLastSibling() {
  if (std::vector<Transform*>* siblings = Siblings()) SetSiblingIndex(static_cast<int>(siblings->size()));
}

}  // namespace engine
