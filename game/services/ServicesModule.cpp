#include "game/services/ServicesModule.h"

#include <utility>

#include "engine/core/ResetRegistry.h"
#include "engine/platform/PlatformModule.h"
#include "game/content/ContentModule.h"
#include "game/services/AdController.h"
#include "game/services/BannerViewController.h"

namespace game {

void RegisterServicesModule() {
  static bool registered = false;
  if (std::exchange(registered, true)) return;
  engine::RegisterPlatformModule();
  RegisterContentModule();
  engine::ResetRegistry::Add(&AdController::ResetClassState);
  engine::ResetRegistry::Add(&BannerViewController::ResetClassState);
}

}  // namespace game
