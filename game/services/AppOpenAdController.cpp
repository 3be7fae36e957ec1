#include "game/services/AppOpenAdController.h"

#include "engine/core/Log.h"

namespace game {

AppOpenAdController& AppOpenAdController::Instance() {
  static AppOpenAdController controller;
  return controller;
}

void AppOpenAdController::ShowAd() { engine::Log::Info("AppOpenAdController: app-open ad requested; none is loaded"); }

}  // namespace game
