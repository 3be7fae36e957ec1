/*
 * Gives each object a numbered slot for its lifetime, so handles can tell when it has died.
 * Construction acquires the slot and Kill releases it, either on a destruction request or at the
 * latest in the destructor.
 */
#include "engine/core/Object.h"

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Scene.h"

namespace engine {

// Reuses the most recently freed slot, or appends one; a free-list head of 0 means none is free.
ObjectSlots::Id ObjectSlots::Acquire(Object* object) {
  std::uint32_t index = freeHead_;
  if (index != 0) {
    freeHead_ = slots_[index].nextFree;
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.push_back(detail::ObjectSlot{});
  }
  slots_[index].object = object;
  ++live_;
  return {index, slots_[index].generation};
}

void ObjectSlots::Release(Id id) {
  if (id.index == 0 || id.index >= slots_.size()) return;
  detail::ObjectSlot& slot = slots_[id.index];
  if (slot.generation != id.generation) return;
  slot.object = nullptr;
  // Outdates old ids: after {5, 3} is released, slot 5 is next handed out as {5, 4}, and releasing
  // {5, 3} again is refused.
  if (++slot.generation == 0) slot.generation = 1;  // a wrapped generation never reads as none
  slot.nextFree = freeHead_;
  freeHead_ = id.index;
  --live_;
}

Object::Object() : slot_(ObjectSlots::Acquire(this)) {}
Object::Object(std::string name) : name_(std::move(name)), slot_(ObjectSlots::Acquire(this)) {}
Object::Object(const Object& other) : name_(other.name_), slot_(ObjectSlots::Acquire(this)) {}
Object::~Object() { Kill(); }

void Object::Kill() {
  if (!alive_) return;
  alive_ = false;
  ObjectSlots::Release(slot_);
}

void Object::Destroy(Object* object) { Lifecycle::RequestDestroy(object); }
void Object::DestroyImmediate(Object* object) { Lifecycle::DestroyNow(object); }

// Given a child, it moves the whole tree by its root. The early return for a root already kept
// avoids listing it twice.
void Object::DontDestroyOnLoad(GameObject* object) {
  if (!object || !object->IsAlive()) return;
  Transform* root = object->transform();
  while (root->parent()) root = root->parent();
  Scene* kept = SceneManager::dontDestroyOnLoadScene();
  Scene* from = root->gameObject()->scene();
  if (from == kept) return;
  if (from) std::erase(from->roots_, root);
  kept->roots_.push_back(root);
  root->gameObject()->scene_ = kept;
}

}  // namespace engine
