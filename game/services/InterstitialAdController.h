#pragma once
// The main network's interstitial: at most one loaded ad, reloaded after it is used or fails, and
// shown either plainly or as a rewarded ad (answered true when closed). Its ad's events run on the
// SDK's thread, so its state is guarded; the calls come from the main thread.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "game/services/MainAdSdk.h"

namespace game {

class InterstitialAdController {
 public:
  static InterstitialAdController& Instance();
  /// Drops the held ad and every flag (a fresh game).
  static void ResetClassState();

  void RequestInterstitial();
  void LoadAd();
  /// A showable ad is held; otherwise a load starts and false.
  bool IsLoadInterstitial();
  bool CanShowAd();
  /// Shows a held showable ad (true); otherwise a load starts and false.
  bool ShowInterstitial();
  /// Shows the ad as a rewarded one: `callback(true)` on the SDK's thread when it closes; nothing
  /// when it cannot be shown, and the callback is dropped when it fails to open.
  void ShowRewardedAdWithInterstitial(std::function<void(bool)> callback);
  void ShowAd();
  void DestroyAd();
  void RegisterEventHandlers(const std::shared_ptr<MainAdSdk::FullScreenAd>& ad);
  void LogResponseInfo();

  static inline std::atomic<bool> isCachingInter{false};
  std::atomic<bool> isShowingInterstitialAds{false};

 private:
  void OnLoaded(std::shared_ptr<MainAdSdk::FullScreenAd> ad, std::optional<MainAdSdk::AdError> error);
  std::shared_ptr<MainAdSdk::FullScreenAd> Held();

  std::mutex mutex_;
  std::shared_ptr<MainAdSdk::FullScreenAd> interstitialAd;
  std::function<void(bool)> ShowInterstitialRewardFun;
};

}  // namespace game
