#pragma once
// The services root: the first one made keeps its object across scene loads and adds the long-lived
// services to it (the ad facade, the two ad networks, the promotion), initialising each once; a later
// root destroys its own object. When the root goes (the game quits) the services are released in the
// reverse order.
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/Weak.h"
#include "game/core/Singleton.h"

namespace game {

class SDKManager : public Singleton<SDKManager> {
 public:
  static inline SDKManager*& Instance = _instance;
  /// The root's object, kept across scene loads.
  static inline engine::Weak<engine::GameObject> _rootObj;
  /// The release of each registered service, in the order they were registered.
  static inline std::vector<engine::Callback<void()>> _singletonReleaseList;

  static void ResetClassState();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  // Adds `T` to the root unless the root has one, makes it the class's instance when none is set,
  // initialises it and keeps its release.
  template <class T>
  void Register();
};

}  // namespace game
