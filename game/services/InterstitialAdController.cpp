/*
 * Keeps an interstitial ready and shows it, plainly or for a reward. A request passes the consent
 * check and the isCachingInter flag, the load starts on the main thread, and OnLoaded stores the
 * ad from the SDK's thread. Closing a shown ad pays the stored callback and requests the next ad.
 * The mutex guards the ad pointer and the callback, while the two flags are atomics.
 */
#include "game/services/InterstitialAdController.h"

#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "game/services/AdmobID.h"

namespace game {

using engine::Log::Error;
using engine::Log::Info;

InterstitialAdController& InterstitialAdController::Instance() {
  static InterstitialAdController controller;
  return controller;
}

void InterstitialAdController::ResetClassState() {
  InterstitialAdController& c = Instance();
  std::lock_guard lock(c.mutex_);
  c.interstitialAd = nullptr;
  c.ShowInterstitialRewardFun = nullptr;
  c.isShowingInterstitialAds = false;
  isCachingInter = false;
}

// Returns its own reference, so the caller can go on using the ad after the lock is released, even
// if the other thread replaces it.
std::shared_ptr<MainAdSdk::FullScreenAd> InterstitialAdController::Held() {
  std::lock_guard lock(mutex_);
  return interstitialAd;
}

void InterstitialAdController::RequestInterstitial() {
  // Consent is tested first, so a refusal leaves the flag clear. The exchange lets one caller
  // through until OnLoaded clears it.
  if (!MainAdSdk::CanRequestAds() || isCachingInter.exchange(true)) return;
  isShowingInterstitialAds = false;
  LoadAd();
}

void InterstitialAdController::LoadAd() {
  // A reload asked for by a close on the SDK's thread: the unit id is read on the main thread.
  if (MainAdSdk::OnSdkThread()) {
    engine::MainThreadQueue::Post([this] { LoadAd(); });
    return;
  }
  if (auto held = Held()) {
    Info("admob interstitial destroy ad>>>>>>>>>>");
    DestroyAd();
  }
  Info("Loading the interstitial ad.");
  MainAdSdk::FullScreenAd::Load(MainAdSdk::Format::Interstitial, AdmobID::interId_auto(), {},
                                [this](std::shared_ptr<MainAdSdk::FullScreenAd> ad, std::optional<MainAdSdk::AdError> error) {
                                  OnLoaded(std::move(ad), std::move(error));
                                });
}

void InterstitialAdController::OnLoaded(std::shared_ptr<MainAdSdk::FullScreenAd> ad,
                                        std::optional<MainAdSdk::AdError> error) {
  // Cleared before the error checks, so a failed load does not block the next request.
  isCachingInter = false;
  if (error) {
    Error("Interstitial ad failed to load an ad with error : " + error->ToString());
    return;
  }
  if (!ad) {
    Error("Unexpected error: Interstitial load event fired with null ad and null error.");
    return;
  }
  Info("Interstitial ad loaded with response : " + ad->ResponseInfo());
  // The handlers go in before the ad is stored, so the main thread cannot show an ad that lacks
  // them.
  RegisterEventHandlers(ad);
  std::lock_guard lock(mutex_);
  interstitialAd = std::move(ad);
}

bool InterstitialAdController::CanShowAd() {
  auto held = Held();
  return held && held->CanShowAd();
}

bool InterstitialAdController::IsLoadInterstitial() {
  const bool ready = CanShowAd();
  Info(std::string("admob interstitial can show: ") + (ready ? "true" : "false"));
  if (ready) return true;
  RequestInterstitial();
  return false;
}

bool InterstitialAdController::ShowInterstitial() {
  if (CanShowAd()) {
    ShowAd();
    return true;
  }
  RequestInterstitial();
  return false;
}

void InterstitialAdController::ShowRewardedAdWithInterstitial(std::function<void(bool)> callback) {
  if (!CanShowAd()) return;
  {
    std::lock_guard lock(mutex_);
    // Stored before ShowAd, because the close event takes it on another thread.
    ShowInterstitialRewardFun = std::move(callback);
  }
  ShowAd();
}

void InterstitialAdController::ShowAd() {
  auto held = Held();
  if (!held || !held->CanShowAd()) {
    Error("Interstitial ad is not ready yet.");
    return;
  }
  Info("Showing interstitial ad.");
  // Set before Show, since a failure event may clear it from the SDK's thread and must come last.
  isShowingInterstitialAds = true;
  held->Show();
}

void InterstitialAdController::DestroyAd() {
  std::shared_ptr<MainAdSdk::FullScreenAd> held;
  {
    std::lock_guard lock(mutex_);
    held = std::exchange(interstitialAd, nullptr);
  }
  if (!held) return;
  Info("Destroying interstitial ad.");
  held->Destroy();
}

void InterstitialAdController::LogResponseInfo() {
  if (auto held = Held()) Info("Interstitial ad response : " + held->ResponseInfo());
}

void InterstitialAdController::RegisterEventHandlers(const std::shared_ptr<MainAdSdk::FullScreenAd>& ad) {
  ad->OnAdPaid = [](MainAdSdk::AdValue value) {
    Info("Interstitial ad paid " + std::to_string(value.valueMicros) + " " + value.currencyCode + ".");
  };
  ad->OnAdImpressionRecorded = [] { Info("Interstitial ad recorded an impression."); };
  ad->OnAdClicked = [] { Info("Interstitial ad was clicked."); };
  ad->OnAdFullScreenContentOpened = [] { Info("Interstitial ad full screen content opened."); };
  ad->OnAdFullScreenContentClosed = [this] {
    isShowingInterstitialAds = false;
    std::function<void(bool)> reward;
    {
      std::lock_guard lock(mutex_);
      // Taken out under the lock and called outside it: the mutex is not recursive, and the
      // callback may call this controller again. The exchange also keeps it from being paid twice.
      reward = std::exchange(ShowInterstitialRewardFun, nullptr);
    }
    if (reward) reward(true);
    // This runs on the SDK's thread, so LoadAd posts itself to the main thread; isCachingInter
    // already holds off other requests meanwhile.
    RequestInterstitial();
    Info("Interstitial ad full screen content closed.");
  };
  ad->OnAdFullScreenContentFailed = [this](MainAdSdk::AdError error) {
    isShowingInterstitialAds = false;
    {
      std::lock_guard lock(mutex_);
      ShowInterstitialRewardFun = nullptr;
    }
    Error("Interstitial ad failed to open full screen content with error : " + error.ToString());
  };
}

}  // namespace game
