#pragma once
// Inside the engine: delivers component hooks, keeps the frame loop's list of active components,
// and carries out deferred destruction. Game code uses GameObject, Component and Object instead.
#include <cstddef>
#include <vector>

#include "engine/core/Weak.h"

namespace engine {

class Component;
class GameObject;
class Object;

class Lifecycle {
 public:
  /// Delivers Awake/OnEnable/OnDisable so the component's notifications match its state.
  static void Refresh(Component* component);
  /// Refresh for every component of `object` and its descendants.
  static void RefreshTree(GameObject* object);

  /// Start for components enabled since the last call (before their first FixedUpdate/Update).
  static void RunPendingStarts();
  static void RunFixedUpdate();
  static void RunUpdate();
  static void RunLateUpdate();
  static void RunApplicationPause(bool paused);

  /// Object::Destroy: marks dead at once, frees at ProcessDestroyed.
  static void RequestDestroy(Object* object);
  /// Object::DestroyImmediate.
  static void DestroyNow(Object* object);
  /// End of frame: OnDisable/OnDestroy for everything whose destruction was requested, then frees it.
  static void ProcessDestroyed();
  /// Frees a whole tree without hooks (engine reset).
  static void FreeWithoutHooks(GameObject* root);
  /// Forgets the per-frame lists (engine reset, after every object is freed).
  static void Reset();

  /// Components in the frame loop's list (active and enabled).
  static std::size_t activeComponentCount();

 private:
  static void AddBehaviour(Component* component);
  static void RemoveBehaviour(Component* component);
  static void Compact();
  static void KillComponent(Component* component);
  static void KillTree(GameObject* object);
  static void Free(Object* object);
  static void DeliverDisable(GameObject* object);
  static void DeliverDestroy(GameObject* object);
  static void Detach(GameObject* object);
  /// Drops pending-destruction entries inside a tree that is being freed now.
  static void ForgetQueued(GameObject* object);

  static inline std::vector<Component*> behaviours_;
  static inline std::size_t holes_ = 0;
  static inline int walking_ = 0;
  static inline std::vector<Weak<Component>> pendingStart_;
  static inline std::vector<Object*> pendingDestroy_;
};

}  // namespace engine
