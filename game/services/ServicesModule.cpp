#include "game/services/ServicesModule.h"

#include <optional>
#include <string_view>
#include <utility>

#include "engine/core/ResetRegistry.h"
#include "engine/platform/PlatformModule.h"
#include "game/content/ContentModule.h"
#include "game/core/AnalyticsRequests.h"
#include "game/services/AdController.h"
#include "game/services/BannerViewController.h"
#include "game/services/OurAdsManager.h"
#include "game/services/OurGameAnalysis.h"

namespace game {
namespace {
void WriteAnalytics(std::string_view name, std::string_view label, std::optional<std::string_view> value) {
  if (value) return OurGameAnalysis::Event(name, label, *value);
  OurGameAnalysis::Event(name, label);
}
}  // namespace

void RegisterServicesModule() {
  static bool registered = false;
  if (std::exchange(registered, true)) return;
  engine::RegisterPlatformModule();
  RegisterContentModule();
  AnalyticsRequests::Install(&WriteAnalytics);
  engine::ResetRegistry::Add(&AdController::ResetClassState);
  engine::ResetRegistry::Add(&BannerViewController::ResetClassState);
  engine::ResetRegistry::Add([] { OurAdsManager::SetClock({}); });
  engine::ResetRegistry::Add(&OurGameAnalysis::Shutdown);
}

}  // namespace game
