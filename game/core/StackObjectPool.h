#pragma once
// A class-wide stack of reusable objects, one per type for the life of the process. Objects that
// derive from IStackObjectInterface hear when they are made, handed out and given back. A reset
// of the game empties every pool.
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/ResetRegistry.h"

namespace game {

class IStackObjectInterface {
 public:
  virtual ~IStackObjectInterface() = default;
  virtual void OnInit() {}  ///< made new by the pool
  virtual void OnPop() {}   ///< handed out
  virtual void OnPush() {}  ///< given back
};

template <class T>
class StackObjectPool {
 public:
  /// The top of the stack, or a new T (OnInit) when it is empty; then OnPop. The caller owns it
  /// until PutObject.
  static std::unique_ptr<T> GetObject() {
    RegisterReset();
    std::unique_ptr<T> obj;
    if (s_pool.empty()) {
      obj = std::make_unique<T>();
      if constexpr (std::is_base_of_v<IStackObjectInterface, T>) obj->OnInit();
    } else {
      obj = std::move(s_pool.back());
      s_pool.pop_back();
    }
    if constexpr (std::is_base_of_v<IStackObjectInterface, T>) obj->OnPop();
    return obj;
  }
  /// OnPush, then back onto the stack. Null is ignored.
  static void PutObject(std::unique_ptr<T> obj) {
    if (!obj) return;
    RegisterReset();
    if constexpr (std::is_base_of_v<IStackObjectInterface, T>) obj->OnPush();
    s_pool.push_back(std::move(obj));
  }
  /// Number of pooled objects.
  static int GetCount() { return static_cast<int>(s_pool.size()); }

  /// A map from string to T from the map pool (empty).
  static std::map<std::string, T> GetSODict() {
    if (s_dictPool.empty()) return {};
    std::map<std::string, T> dict = std::move(s_dictPool.back());
    s_dictPool.pop_back();
    return dict;
  }
  /// Empties `dict` and keeps it for the next GetSODict.
  static void PutSODict(std::map<std::string, T> dict) {
    RegisterReset();
    dict.clear();
    s_dictPool.push_back(std::move(dict));
  }

 private:
  static void ResetPool() {
    s_pool.clear();
    s_dictPool.clear();
  }
  // At the pool's first use, like Singleton: a pool never used has nothing to reset.
  static void RegisterReset() {
    [[maybe_unused]] static const bool registered = engine::ResetRegistry::Add(&ResetPool);
  }
  static inline std::vector<std::unique_ptr<T>> s_pool;
  static inline std::vector<std::map<std::string, T>> s_dictPool;
};

}  // namespace game
