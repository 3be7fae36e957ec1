#pragma once
// The main network's rewarded interstitial, on the network's public test unit: it loads, logs its
// events and shows with a logging reward handler. Nothing in the game calls it.
#include <memory>
#include <mutex>

#include "game/services/MainAdSdk.h"

namespace game {

class RewardedInterstitialAdController {
 public:
  static RewardedInterstitialAdController& Instance();
  static void ResetClassState();

  void LoadAd();
  void ShowAd();
  void DestroyAd();

 private:
  std::mutex mutex_;
  std::shared_ptr<MainAdSdk::FullScreenAd> rewardedInterstitialAd;
};

}  // namespace game
