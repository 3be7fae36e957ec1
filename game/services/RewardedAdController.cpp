/*
 * Runs one rewarded ad at a time through a cycle: a request loads it, OnLoaded attaches handlers
 * and stores it, a show plays it, and the close handler answers the caller and requests the next
 * one. The ad pointer and the waiting callback are shared between threads under mutex_, while the
 * flags are atomics. The ad and the callback are copied or moved out under the lock and then used
 * without it, because their code may come back into this class.
 */
#include "game/services/RewardedAdController.h"

#include <cstdio>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "game/services/AdmobID.h"

namespace game {

using engine::Log::Error;
using engine::Log::Info;

RewardedAdController& RewardedAdController::Instance() {
  static RewardedAdController controller;
  return controller;
}

void RewardedAdController::ResetClassState() {
  RewardedAdController& c = Instance();
  std::lock_guard lock(c.mutex_);
  c.rewardedAd = nullptr;
  c.ShowVideoRewardFun = nullptr;
  c.isShowingRewardAds = false;
  isRewarded = false;
  isCachingReward = false;
}

// Returns a shared copy, so the ad object stays alive for the caller even if DestroyAd or a newly
// finished load replaces the member meanwhile.
std::shared_ptr<MainAdSdk::FullScreenAd> RewardedAdController::Held() {
  std::lock_guard lock(mutex_);
  return rewardedAd;
}

void RewardedAdController::RequestRewardedAd() {
  // The exchange sets the flag and reads its old value in one step, so of two simultaneous
  // requests just one reaches LoadAd. CanRequestAds is asked first: when it refuses, the flag
  // stays untouched.
  if (!MainAdSdk::CanRequestAds() || isCachingReward.exchange(true)) return;
  LoadAd();
}

void RewardedAdController::LoadAd() {
  // A reload asked for by a close on the SDK's thread: the unit id is read on the main thread.
  if (MainAdSdk::OnSdkThread()) {
    engine::MainThreadQueue::Post([this] { LoadAd(); });
    return;
  }
  if (!MainAdSdk::CanRequestAds()) return;
  if (Held()) {
    Info("admob rewarded destroy ad>>>>>>>>>>");
    DestroyAd();
  }
  Info("Loading the rewarded ad.");
  MainAdSdk::FullScreenAd::Load(MainAdSdk::Format::Rewarded, AdmobID::rewardId_auto(), {},
                                [this](std::shared_ptr<MainAdSdk::FullScreenAd> ad, std::optional<MainAdSdk::AdError> error) {
                                  OnLoaded(std::move(ad), std::move(error));
                                });
}

void RewardedAdController::OnLoaded(std::shared_ptr<MainAdSdk::FullScreenAd> ad, std::optional<MainAdSdk::AdError> error) {
  // Cleared before the checks, for success and failure alike, so that RequestRewardedAd can pass
  // its guard again after a failed load.
  isCachingReward = false;
  isShowingRewardAds = false;
  if (error) {
    Error("Rewarded ad failed to load an ad with error : " + error->ToString());
    return;
  }
  if (!ad) {
    Error("Unexpected error: Rewarded load event fired with null ad and null error.");
    return;
  }
  Info("Rewarded ad loaded with response : " + ad->ResponseInfo());
  // The handlers go on before the ad is stored: once rewardedAd is set another thread may show it,
  // and a close without its handler would leave the callback unanswered.
  RegisterEventHandlers(ad);
  std::lock_guard lock(mutex_);
  rewardedAd = std::move(ad);
}

bool RewardedAdController::IsRewardAdsRecieved() {
  auto held = Held();
  return held && held->CanShowAd();
}

bool RewardedAdController::IsRewardAdsRecievedAndLoad() {
  if (IsRewardAdsRecieved()) return true;
  LoadAd();
  return false;
}

bool RewardedAdController::ShowRewardedAd(std::function<void(bool)> callback) {
  auto held = Held();
  if (!held || !held->CanShowAd()) return false;
  {
    std::lock_guard lock(mutex_);
    ShowVideoRewardFun = std::move(callback);
  }
  // Reset before Show, or a reward earned in an earlier show would be reported by the close
  // handler as earned in this one.
  isRewarded = false;
  isShowingRewardAds = true;
  Info("Showing rewarded ad.");
  held->Show([](MainAdSdk::Reward reward) {
    char amount[32];
    std::snprintf(amount, sizeof amount, "%g", reward.amount);
    Info("Rewarded ad granted a reward: " + std::string(amount) + " " + reward.type);
    isRewarded = true;
  });
  return true;
}

void RewardedAdController::ShowAd() {
  auto held = Held();
  if (!held || !held->CanShowAd()) {
    Error("Rewarded ad is not ready yet.");
    return;
  }
  ShowRewardedAd(nullptr);
}

void RewardedAdController::DestroyAd() {
  std::shared_ptr<MainAdSdk::FullScreenAd> held;
  {
    std::lock_guard lock(mutex_);
    held = std::exchange(rewardedAd, nullptr);
  }
  if (!held) return;
  Info("Destroying rewarded ad.");
  held->Destroy();
}

void RewardedAdController::RegisterEventHandlers(const std::shared_ptr<MainAdSdk::FullScreenAd>& ad) {
  ad->OnAdPaid = [](MainAdSdk::AdValue value) {
    Info("Rewarded ad paid " + std::to_string(value.valueMicros) + " " + value.currencyCode + ".");
  };
  ad->OnAdImpressionRecorded = [] { Info("Rewarded ad recorded an impression."); };
  ad->OnAdClicked = [] { Info("Rewarded ad was clicked."); };
  ad->OnAdFullScreenContentOpened = [] { Info("Rewarded ad full screen content opened."); };
  ad->OnAdFullScreenContentClosed = [this] {
    isShowingRewardAds = false;
    isCachingReward = false;
    const bool earned = isRewarded.load();
    Info(std::string("admob reward on rewarded : ") + (earned ? "True" : "False"));
    std::function<void(bool)> answer;
    {
      std::lock_guard lock(mutex_);
      // Taking the callback out leaves the member empty, so one show answers at most once. It is
      // called after the lock ends, since an answer that starts another show locks mutex_ again,
      // and std::mutex is not recursive.
      answer = std::exchange(ShowVideoRewardFun, nullptr);
    }
    if (answer) answer(earned);
    // Passes its guard because isCachingReward was cleared above; LoadAd then destroys the used ad
    // before loading the next.
    RequestRewardedAd();
  };
  ad->OnAdFullScreenContentFailed = [this](MainAdSdk::AdError error) {
    isShowingRewardAds = false;
    {
      std::lock_guard lock(mutex_);
      ShowVideoRewardFun = nullptr;  // no answer: the caller's own timer releases its button
    }
    Error("Rewarded ad failed to open full screen content with error : " + error.ToString());
  };
}

}  // namespace game
