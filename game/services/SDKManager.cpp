/*
 * Builds the services on one persistent object and takes them down again. Awake claims the root
 * and registers the services in a fixed order, each leaving a release callback in a static list
 * that OnDestroy runs backwards.
 */
#include "game/services/SDKManager.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/services/AdController.h"
#include "game/services/AdmobManager.h"
#include "game/services/OurGameAnalysis.h"
#include "game/services/PromoManager.h"
#include "game/services/VidraAdManager.h"

namespace game {

template <class T>
void SDKManager::Register() {
  // A component that is already there returns early, so no service is initialised or released
  // twice by this list.
  if (gameObject()->GetComponent<T>()) return;
  T* service = gameObject()->AddComponent<T>();
  if (!service) return;
  T::SetInstance(service);
  service->Init();
  _singletonReleaseList.emplace_back([service] { service->Release(); });
}

void SDKManager::Awake() {
  if (_rootObj) {
    engine::Log::Info("SDKManager: a services root exists already; this one is removed");
    engine::Object::Destroy(gameObject());
    return;
  }
  _rootObj = gameObject();
  DontDestroyOnLoad(gameObject());
  Instance = this;
  Register<AdController>();
  Register<AdmobManager>();
  Register<VidraAdManager>();
  Register<PromoManager>();
  OurGameAnalysis::Init("Vantu2", false);
}

void SDKManager::OnDestroy() {
  // A duplicate root also ends up here, and must not release the services of the real one.
  if (!IsInstance()) return;
  // The services are components of this object and still alive until the end of this frame.
  std::vector<engine::Callback<void()>> releases = std::move(_singletonReleaseList);
  // A moved-from vector has unspecified contents, so the clear makes it surely empty.
  _singletonReleaseList.clear();
  for (auto it = releases.rbegin(); it != releases.rend(); ++it) (*it)();
  _rootObj = {};
  Singleton::OnDestroy();
}

void SDKManager::ResetClassState() {
  _rootObj = {};
  _singletonReleaseList.clear();
}

}  // namespace game
