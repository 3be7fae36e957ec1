#pragma once
// The main network's app-open ad: loaded once ads may be requested, kept for 4 hours, shown by the
// loading panel and on the return to the foreground; the banner steps aside while it shows.
#include <memory>
#include <mutex>

#include "game/services/MainAdSdk.h"

namespace game {

class AppOpenAdController {
 public:
  static AppOpenAdController& Instance();
  static void ResetClassState();

  /// How long a loaded ad may be shown, in seconds.
  static constexpr double TIMEOUT = 4 * 60 * 60;

  void LoadAd();
  /// An ad is held, loaded less than TIMEOUT ago, and showable.
  bool CanShowAd();
  /// Shows the ad when it can; otherwise logs and loads one.
  void ShowAd();
  void DestroyAd();

 private:
  void OnLoaded(std::shared_ptr<MainAdSdk::FullScreenAd> ad, std::optional<MainAdSdk::AdError> error);
  void RegisterEventHandlers(const std::shared_ptr<MainAdSdk::FullScreenAd>& ad);

  std::mutex mutex_;
  std::shared_ptr<MainAdSdk::FullScreenAd> _appOpenAd;
  double _expireTime = 0;  ///< MainAdSdk::Now() seconds
};

}  // namespace game
