#pragma once
// The base of service components reached through one class-wide instance: the first instance
// stored stays until it is destroyed.
#include "engine/core/Component.h"
#include "engine/core/ResetRegistry.h"

namespace game {

template <class T>
class Singleton : public engine::Component {
 public:
  /// The stored instance, or nullptr.
  static T* GetInstance() {
    (void)resetRegistered_;
    return _instance;
  }
  /// Stores `t` only when no instance is stored yet.
  static void SetInstance(T* t) {
    (void)resetRegistered_;
    if (!_instance) _instance = t;
  }
  /// Hooks for the service registry; empty here.
  virtual void Init() {}
  virtual void Release() {}

 protected:
  void OnDestroy() override {
    if (_instance == static_cast<T*>(this)) _instance = nullptr;
  }

 private:
  static void ResetInstance() { _instance = nullptr; }
  static inline T* _instance = nullptr;
  static inline const bool resetRegistered_ = engine::ResetRegistry::Add(&ResetInstance);
};

}  // namespace game
