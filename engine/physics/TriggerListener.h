#pragma once
// Implemented by components that want to hear when a trigger collider on their object starts or
// stops overlapping another collider. The physics step calls these on every alive component of
// the collider's object that implements them (enabled or not, as a player of Unity-style engines
// expects).
namespace engine {

class Collider2D;

class TriggerListener {
 public:
  /// `other` began to overlap a collider of this object. Valid for the call; do not keep it.
  virtual void OnTriggerEnter2D(Collider2D* other) = 0;
  /// `other` stopped overlapping: it moved away, or one side was disabled, deactivated or
  /// destroyed. `other` may already test dead (destroyed this frame); valid for the call only.
  virtual void OnTriggerExit2D(Collider2D* other) = 0;

 protected:
  TriggerListener() = default;
  TriggerListener(const TriggerListener&) = default;
  TriggerListener& operator=(const TriggerListener&) = default;
  ~TriggerListener() = default;
};

}  // namespace engine
