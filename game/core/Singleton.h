#pragma once
// The one singleton mechanism of the game's components: the first object to claim the class-wide
// instance keeps it until it is destroyed, and a later copy destroys its own object when it is
// created. Each class names the instance by its own spelling (`instance` or `Instance`), a
// reference to `_instance`. A fresh game forgets every instance.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/ResetRegistry.h"

namespace game {

/// `Base` is the component class the singleton derives from (engine::Component unless it has one).
template <class T, class Base = engine::Component>
class Singleton : public Base {
 public:
  /// The stored instance, or nullptr.
  static T* GetInstance() { return _instance; }
  /// Stores `t` only when no instance is stored yet.
  static void SetInstance(T* t) {
    RegisterReset();
    if (!_instance) _instance = t;
  }
  /// Hooks for the service registry; empty here.
  virtual void Init() {}
  virtual void Release() {}

 protected:
  /// Called from Awake: makes this object the instance unless a live one exists; a later copy
  /// destroys its own object and gets false.
  bool ClaimInstance() {
    RegisterReset();
    T* self = static_cast<T*>(this);
    if (_instance && _instance != self && _instance->IsAlive()) {
      engine::Object::Destroy(this->gameObject());
      return false;
    }
    _instance = self;
    return true;
  }
  /// True when this object holds the instance.
  bool IsInstance() const { return _instance == static_cast<const T*>(this); }

  void OnDestroy() override {
    if (IsInstance()) _instance = nullptr;
  }

  static inline T* _instance = nullptr;

 private:
  static void RegisterReset() {
    [[maybe_unused]] static const bool registered = engine::ResetRegistry::Add([] { _instance = nullptr; });
  }
};

}  // namespace game
