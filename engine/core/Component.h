#pragma once
// A behaviour attached to a GameObject. The engine calls its hooks in this order: Awake once, when
// its object is first active in the hierarchy (even if the component is disabled); OnEnable each
// time it becomes enabled while active; Start once, before its first FixedUpdate or Update (a
// component added during a frame starts on the next one); then FixedUpdate, Update and LateUpdate
// each frame while active and enabled; OnDisable when it stops being so; OnDestroy once, at the end
// of the frame its destruction was requested in (only if Awake ran).
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;

class Component : public Object {
 public:
  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  bool enabled() const { return enabled_; }
  /// Enables or disables; OnEnable/OnDisable follow when the object is active.
  void SetEnabled(bool enabled);
  /// Alive, enabled, and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  /// A copy of this component for Instantiate, not yet attached. The default copies through the
  /// type's copy constructor (nullptr for a type that cannot be copied; Instantiate then skips it).
  /// References to other objects are copied as they are: a component that points into its own tree
  /// finds those objects again in Awake.
  virtual Component* Clone() const;

 protected:
  Component() = default;
  Component(const Component& other);

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  /// Focus lost (true) or regained (false), for active and enabled components.
  virtual void OnApplicationPause(bool /*paused*/) {}

  /// Starts a routine owned by this component; it is dropped when stopped, or when this component
  /// is disabled, deactivated or destroyed. Runs at once up to its first wait.
  RoutineHandle StartRoutine(Routine routine) { return Routines::Start(this, std::move(routine)); }
  void StopRoutine(RoutineHandle handle) { Routines::Stop(handle); }
  void StopAllRoutines() { Routines::StopAll(this); }

 private:
  friend class GameObject;
  friend class Lifecycle;
  friend class Routines;
  friend struct RoutineRecord;
  using Cloner = Component* (*)(const Component&);

  GameObject* gameObject_ = nullptr;
  Cloner cloner_ = nullptr;        // set by AddComponent<T>
  RoutineRecord* routines_ = nullptr;  // head of this component's started routines
  int behaviourIndex_ = -1;        // place in the frame loop's list while active and enabled
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableNotified_ = false;    // OnEnable delivered without its OnDisable yet
  bool started_ = false;
  bool startQueued_ = false;
};

}  // namespace engine
