/*
 * Loads a single rewarded interstitial, logs its events and shows it on demand. LoadAd discards
 * the held ad, and its completion handler attaches the event handlers and stores the new one;
 * ShowAd works on a copy of that pointer. mutex_ guards the pointer alone and is not held during
 * calls into the ad. A show does not trigger another load, so LoadAd has to be called again for a
 * fresh ad.
 */
#include "game/services/RewardedInterstitialAdController.h"

#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "game/services/AdmobID.h"

namespace game {

using engine::Log::Error;
using engine::Log::Info;

RewardedInterstitialAdController& RewardedInterstitialAdController::Instance() {
  static RewardedInterstitialAdController controller;
  return controller;
}

void RewardedInterstitialAdController::ResetClassState() {
  RewardedInterstitialAdController& c = Instance();
  std::lock_guard lock(c.mutex_);
  c.rewardedInterstitialAd = nullptr;
}

void RewardedInterstitialAdController::LoadAd() {
  // The old ad goes first, so from here until the load succeeds ShowAd finds nothing and logs that
  // the ad is not ready. A failed load leaves it that way.
  DestroyAd();
  Info("Loading the rewarded interstitial ad.");
  MainAdSdk::FullScreenAd::Load(
      MainAdSdk::Format::RewardedInterstitial, AdmobID::kRewardedInterstitialTestId, {},
      [this](std::shared_ptr<MainAdSdk::FullScreenAd> ad, std::optional<MainAdSdk::AdError> error) {
        // Either an error or a null ad counts as failure; with a null ad and no error the message
        // ends in "none".
        if (error || !ad) {
          Error("Rewarded interstitial ad failed to load an ad with error : " + (error ? error->ToString() : "none"));
          return;
        }
        Info("Rewarded interstitial ad loaded with response : " + ad->ResponseInfo());
        ad->OnAdPaid = [](MainAdSdk::AdValue value) {
          Info("Rewarded interstitial ad paid " + std::to_string(value.valueMicros) + " " + value.currencyCode + ".");
        };
        ad->OnAdImpressionRecorded = [] { Info("Rewarded interstitial ad recorded an impression."); };
        ad->OnAdClicked = [] { Info("Rewarded interstitial ad was clicked."); };
        ad->OnAdFullScreenContentOpened = [] { Info("Rewarded interstitial ad full screen content opened."); };
        ad->OnAdFullScreenContentClosed = [] { Info("Rewarded interstitial ad full screen content closed."); };
        ad->OnAdFullScreenContentFailed = [](MainAdSdk::AdError failure) {
          Error("Rewarded interstitial ad failed to open full screen content with error : " + failure.ToString());
        };
        // Stored last, so that an ad visible to ShowAd already has its handlers.
        std::lock_guard lock(mutex_);
        rewardedInterstitialAd = std::move(ad);
      });
}

void RewardedInterstitialAdController::ShowAd() {
  std::shared_ptr<MainAdSdk::FullScreenAd> ad;
  {
    std::lock_guard lock(mutex_);
    ad = rewardedInterstitialAd;
  }
  if (!ad || !ad->CanShowAd()) {
    Error("Rewarded interstitial ad is not ready yet.");
    return;
  }
  ad->Show([](MainAdSdk::Reward reward) {
    Info("Rewarded interstitial ad rewarded the user. Type: " + reward.type);
  });
}

void RewardedInterstitialAdController::DestroyAd() {
  std::shared_ptr<MainAdSdk::FullScreenAd> held;
  {
    std::lock_guard lock(mutex_);
    // Emptying the member under the lock means that two callers cannot both destroy the same ad;
    // the second gets null and does nothing.
    held = std::exchange(rewardedInterstitialAd, nullptr);
  }
  if (held) held->Destroy();
}

}  // namespace game
