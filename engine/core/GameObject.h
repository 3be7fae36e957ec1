#pragma once
// A named object of a scene: a Transform, a list of components, and an active flag. GameObjects
// are made with Create or Instantiate and freed by Destroy (never by delete).
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

class GameObject : public Object {
 public:
  /// Makes an active object under `parent`, or a root of the active scene. Owned by the engine.
  static GameObject* Create(std::string name, Transform* parent = nullptr);
  /// The first alive and active object at a path of names from a scene root ("Canvas/GameDataUI");
  /// searches the active scene, then the objects kept across loads.
  static GameObject* Find(std::string_view path);

  Transform* transform() { return &transform_; }
  const Transform* transform() const { return &transform_; }
  bool activeSelf() const { return activeSelf_; }
  /// Active itself and every ancestor active.
  bool activeInHierarchy() const;
  /// Activates or deactivates; hooks follow for this object and its descendants.
  void SetActive(bool active);
  Scene* scene() const;

  /// Adds a component made from `args`; Awake/OnEnable run at once when the object is active.
  /// Returns nullptr on a dead object.
  template <class T, class... A>
  T* AddComponent(A&&... args);
  /// The first alive component of type T (or derived), or nullptr.
  template <class T>
  T* GetComponent() const;
  /// Depth-first over this object and its descendants; inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  /// Appends every alive component of type T on this object to `out` (which is not cleared).
  template <class T>
  void GetComponents(std::vector<T*>& out) const;
  /// Appends every alive component of type T on this object and its descendants to `out`.
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  int componentCount() const { return static_cast<int>(components_.size()); }
  Component* GetComponentAt(int index) const { return components_[static_cast<std::size_t>(index)].get(); }

  GameObject(const GameObject&) = delete;
  ~GameObject() override;

 private:
  friend class Lifecycle;
  friend class Transform;
  friend class SceneManager;
  friend class Object;
  friend class Scene;
  friend GameObject* Instantiate(GameObject* original, Transform* parent);
  explicit GameObject(std::string name);
  void Attach(Component* component);
  /// Copies `from` and its subtree under `under`, delivering no hooks.
  static GameObject* CopyTree(const GameObject* from, Transform* under, bool holdInactive);

  Transform transform_{this};
  std::vector<std::unique_ptr<Component>> components_;
  Scene* scene_ = nullptr;
  bool activeSelf_ = true;
};

/// Deep-copies `original` with its components and children; the copy's root is named
/// "<name>(Clone)" and placed under `parent` (or at the root of the active scene) with the
/// original's local position, rotation and scale. Returns nullptr for a dead original.
GameObject* Instantiate(GameObject* original, Transform* parent = nullptr);

/// Instantiate for a component: the same component on the copy.
template <class T>
T* Instantiate(T* original, Transform* parent = nullptr) {
  if (!original || !original->IsAlive()) return nullptr;
  GameObject* copy = Instantiate(original->gameObject(), parent);
  return copy ? copy->template GetComponent<T>() : nullptr;
}

template <class T, class... A>
T* GameObject::AddComponent(A&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
  if (!IsAlive()) return nullptr;
  T* component = new T(std::forward<A>(args)...);
  static_cast<Component*>(component)->cloner_ = [](const Component& c) -> Component* {
    if constexpr (std::is_copy_constructible_v<T>) {
      return new T(static_cast<const T&>(c));
    } else {
      return nullptr;
    }
  };
  Attach(component);
  return component;
}

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_)
    if (c->IsAlive())
      if (T* typed = dynamic_cast<T*>(c.get())) return typed;
  return nullptr;
}

template <class T>
void GameObject::GetComponents(std::vector<T*>& out) const {
  for (const auto& c : components_)
    if (c->IsAlive())
      if (T* typed = dynamic_cast<T*>(c.get())) out.push_back(typed);
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!IsAlive() || (!includeInactive && !activeInHierarchy())) return nullptr;
  if (T* own = GetComponent<T>()) return own;
  for (int i = 0; i < transform_.childCount(); ++i)
    if (T* found = transform_.GetChild(i)->gameObject()->GetComponentInChildren<T>(includeInactive)) return found;
  return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!IsAlive() || (!includeInactive && !activeInHierarchy())) return;
  GetComponents<T>(out);
  for (int i = 0; i < transform_.childCount(); ++i)
    transform_.GetChild(i)->gameObject()->GetComponentsInChildren<T>(out, includeInactive);
}

}  // namespace engine
