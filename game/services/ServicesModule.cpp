/*
 * Wires the services into the program: it registers the lower modules, installs the analytics
 * writer and adds the reset function of each service to the registry. The work happens on the
 * first call alone, and the order of the Add calls is part of the design.
 */
#include "game/services/ServicesModule.h"

#include <optional>
#include <string_view>
#include <utility>

#include "engine/core/ResetRegistry.h"
#include "engine/platform/PlatformModule.h"
#include "game/content/ContentModule.h"
#include "game/core/AnalyticsRequests.h"
#include "game/services/AdController.h"
#include "game/services/AdScreen.h"
#include "game/services/AppOpenAdController.h"
#include "game/services/BannerViewController.h"
#include "game/services/InterstitialAdController.h"
#include "game/services/MainAdSdk.h"
#include "game/services/OurAdsManager.h"
#include "game/services/OurGameAnalysis.h"
#include "game/services/RewardedAdController.h"
#include "game/services/RewardedInterstitialAdController.h"
#include "game/services/VideoAdSdk.h"
#include "game/services/SDKManager.h"

namespace game {
namespace {
// Forwards an analytics request to the matching Event overload. An absent value takes the
// two-argument form, while a present but empty string still goes through the three-argument one.
void WriteAnalytics(std::string_view name, std::string_view label, std::optional<std::string_view> value) {
  if (value) return OurGameAnalysis::Event(name, label, *value);
  OurGameAnalysis::Event(name, label);
}
}  // namespace

void RegisterServicesModule() {
  static bool registered = false;
  // The exchange returns the old value, false on the first call and true afterwards, so resets are
  // not added twice.
  if (std::exchange(registered, true)) return;
  // The modules used here register first, which puts their resets ahead of those below.
  engine::RegisterPlatformModule();
  RegisterContentModule();
  AnalyticsRequests::Install(&WriteAnalytics);
  engine::ResetRegistry::Add(&AdController::ResetClassState);
  // The networks' threads and pending answers go before the controllers they answer.
  engine::ResetRegistry::Add(&MainAdSdk::ResetClassState);
  engine::ResetRegistry::Add(&VideoAdSdk::ResetClassState);
  engine::ResetRegistry::Add(&BannerViewController::ResetClassState);
  // SetClock needs an argument, so a lambda wraps it to fit the registry; the empty value removes
  // a clock set earlier.
  engine::ResetRegistry::Add([] { OurAdsManager::SetClock({}); });
  engine::ResetRegistry::Add(&OurGameAnalysis::Shutdown);
  engine::ResetRegistry::Add(&InterstitialAdController::ResetClassState);
  engine::ResetRegistry::Add(&RewardedAdController::ResetClassState);
  engine::ResetRegistry::Add(&AppOpenAdController::ResetClassState);
  engine::ResetRegistry::Add(&RewardedInterstitialAdController::ResetClassState);
  engine::ResetRegistry::Add(&AdScreen::ResetClassState);
  engine::ResetRegistry::Add(&SDKManager::ResetClassState);
}

}  // namespace game
