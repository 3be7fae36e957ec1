#pragma once
// The base of everything that lives in a scene (game objects and components): a name, a slot that
// Weak handles point at, and destruction that is deferred to the end of the frame.
#include <string>

#include "engine/core/Weak.h"

namespace engine {

class GameObject;

class Object {
 public:
  virtual ~Object();

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  /// False from the moment destruction is requested; a dead object receives no more hooks.
  bool IsAlive() const { return alive_; }

  /// Requests destruction: the object (for a game object, its components and children too) tests
  /// dead at once and gets no more hooks except OnDisable/OnDestroy; its memory is freed at the end
  /// of the frame. Null or already-dead objects are ignored.
  static void Destroy(Object* object);
  /// Destroys at once, hooks included. Never call it on an object whose hook is running.
  static void DestroyImmediate(Object* object);
  /// Moves a root object (or the root of the given object's tree) out of its scene so scene loads
  /// keep it.
  static void DontDestroyOnLoad(GameObject* object);

  /// The slot that Weak handles to this object hold.
  ObjectSlots::Id slotId() const { return slot_; }

 protected:
  Object();
  explicit Object(std::string name);
  /// A copy gets the name only; it is a new object with its own slot.
  Object(const Object& other);
  Object& operator=(const Object&) = delete;

 private:
  friend class Lifecycle;
  /// Marks dead and releases the slot (every Weak to it turns null). Idempotent.
  void Kill();

  std::string name_;
  ObjectSlots::Id slot_{};
  bool alive_ = true;
  bool destroyQueued_ = false;  // waiting in the end-of-frame destruction list
};

}  // namespace engine
