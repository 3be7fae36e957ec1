#include "game/services/AdmobManager.h"

#include <string>

#include "engine/core/Log.h"
#include "game/services/AdController.h"

namespace game {

AdmobManager& AdmobManager::Instance() {
  static AdmobManager manager;
  return manager;
}

void AdmobManager::RequestBannerByDelayTime(float delayTime) {
  engine::Log::Info("AdmobManager: banner requested in " + std::to_string(delayTime) + " s");
}

bool AdmobManager::IsLoadInterstitial() const { return AdController::Instance().IsInterstitialLoaded(); }

bool AdmobManager::ShowInterstitial() {
  const bool loaded = IsLoadInterstitial();
  engine::Log::Info(loaded ? "AdmobManager: interstitial shown" : "AdmobManager: no interstitial loaded");
  return loaded;
}

void AdmobManager::ToAdmobPreloadAds() { engine::Log::Info("AdmobManager: preloading ads"); }

}  // namespace game
