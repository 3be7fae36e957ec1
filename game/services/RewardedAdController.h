#pragma once
// The main network's rewarded ad: at most one loaded ad, reloaded after it is used; a show answers
// on the SDK's thread when the ad closes whether the reward was earned during that show.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "game/services/MainAdSdk.h"

namespace game {

class RewardedAdController {
 public:
  static RewardedAdController& Instance();
  static void ResetClassState();

  void RequestRewardedAd();
  void LoadAd();
  /// A showable ad is held; otherwise a load starts (even while another runs) and false.
  bool IsRewardAdsRecievedAndLoad();
  /// Only reports whether a showable ad is held.
  bool IsRewardAdsRecieved();
  /// Shows the held ad: `callback(earned)` on the SDK's thread when it closes; false without one.
  bool ShowRewardedAd(std::function<void(bool)> callback);
  void ShowAd();
  void DestroyAd();

  static inline std::atomic<bool> isRewarded{false};
  static inline std::atomic<bool> isCachingReward{false};
  std::atomic<bool> isShowingRewardAds{false};

 private:
  void OnLoaded(std::shared_ptr<MainAdSdk::FullScreenAd> ad, std::optional<MainAdSdk::AdError> error);
  void RegisterEventHandlers(const std::shared_ptr<MainAdSdk::FullScreenAd>& ad);
  std::shared_ptr<MainAdSdk::FullScreenAd> Held();

  std::mutex mutex_;
  std::shared_ptr<MainAdSdk::FullScreenAd> rewardedAd;
  std::function<void(bool)> ShowVideoRewardFun;
};

}  // namespace game
