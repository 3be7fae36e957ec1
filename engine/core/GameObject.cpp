/*
 * Builds, finds, copies and frees trees of objects. A parent's Transform lists its children and a
 * scene lists its roots, both as raw pointers, and deleting an object deletes the subtree below
 * it. Hooks come through Lifecycle, which Attach and SetActive call once the object's own state is
 * set; CopyTree bypasses it, so Instantiate can finish a whole tree before hooks run.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(std::string name) : Object(std::move(name)) {}

GameObject::~GameObject() {
  // Children first, then components; by now every hook has run (or was skipped on reset).
  for (Transform* child : transform_.children_) delete child->gameObject_;
  transform_.children_.clear();
  components_.clear();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
  auto* object = new GameObject(std::move(name));
  if (parent && !parent->gameObject()->IsAlive()) {
    Log::Warning("GameObject::Create: the parent is destroyed; \"" + object->name() + "\" becomes a root");
    parent = nullptr;
  }
  if (parent) {
    object->transform_.parent_ = parent;
    parent->children_.push_back(&object->transform_);
  } else {
    Scene* scene = SceneManager::activeScene();
    // The branch for children leaves scene_ null, because scene() climbs to the root and reads it
    // there.
    object->scene_ = scene;
    scene->roots_.push_back(&object->transform_);
  }
  return object;
}

namespace {
GameObject* FindIn(Scene* scene, std::string_view path) {
  // "Canvas/Panel/Title" splits into first "Canvas" and rest "Panel/Title".
  const std::size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  std::vector<GameObject*> roots;
  scene->GetRootObjects(roots);
  for (GameObject* root : roots) {
    if (root->name() != first) continue;
    Transform* found = root->transform()->Find(rest);
    // Roots may share a name: when the match under one is absent or inactive, the next root is
    // tried.
    if (found && found->gameObject()->activeInHierarchy()) return found->gameObject();
  }
  return nullptr;
}
}  // namespace

GameObject* GameObject::Find(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path.empty()) return nullptr;
  if (GameObject* found = FindIn(SceneManager::activeScene(), path)) return found;
  return FindIn(SceneManager::dontDestroyOnLoadScene(), path);
}

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = &transform_; t; t = t->parent_)
    if (!t->gameObject_->activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (!IsAlive()) return;
  Lifecycle::RefreshTree(this);
}

Scene* GameObject::scene() const {
  const Transform* t = &transform_;
  while (t->parent_) t = t->parent_;
  return t->gameObject_->scene_;
}

void GameObject::Attach(Component* component) {
  // The owner and the list entry must be in place before Refresh, which may run Awake and
  // OnEnable; those can then reach the object and find this component on it.
  component->gameObject_ = this;
  components_.emplace_back(component);
  Lifecycle::Refresh(component);
}

GameObject* GameObject::CopyTree(const GameObject* from, Transform* under, bool holdInactive) {
  GameObject* to = Create(from->name(), under);
  to->activeSelf_ = holdInactive ? false : from->activeSelf_;
  // Copied field by field, since the Transform also holds each object's own parent and child
  // links.
  to->transform_.localPosition = from->transform_.localPosition;
  to->transform_.localEulerAngles = from->transform_.localEulerAngles;
  to->transform_.localScale = from->transform_.localScale;
  for (const auto& component : from->components_) {
    if (!component->IsAlive()) continue;
    Component* copy = component->Clone();
    // The cloner set by AddComponent returns null for a type without a copy constructor; such a
    // component is left out of the copy.
    if (!copy) continue;
    copy->gameObject_ = to;
    to->components_.emplace_back(copy);
  }
  for (const Transform* child : from->transform_.children_)
    if (child->gameObject_->IsAlive()) CopyTree(child->gameObject_, &to->transform_, false);
  return to;
}

GameObject* Instantiate(GameObject* original, Transform* parent) {
  if (!original || !original->IsAlive()) return nullptr;
  if (parent && !parent->gameObject()->IsAlive()) parent = nullptr;

  // The copy's root stays inactive until the whole tree is built, so Awake/OnEnable run once
  // everything is in place.
  GameObject* copy = GameObject::CopyTree(original, parent, true);
  copy->SetName(original->name() + "(Clone)");
  // For an active original this flips the flag and refreshes the whole tree; for an inactive one
  // the flag already matches and SetActive returns at once.
  copy->SetActive(original->activeSelf());
  return copy;
}

}  // namespace engine
