/*
 * Connects the game to the video-ad network and keeps one rewarded and one interstitial placement
 * loaded. Init starts the SDK, its completion requests both placements, and after a show the next
 * load is requested. Each placement has two flags: caching true means a load is running, finish
 * true means an ad is ready, and both false means idle. The SDK's answers move these flags, and
 * the requests use them as a guard against double loads.
 */
#include "game/services/VidraAdManager.h"

#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/Settings.h"
#include "game/services/AdmobID.h"

namespace game {
namespace {

using engine::Log::Error;
using engine::Log::Info;

std::string_view Word(bool value) { return value ? "True" : "False"; }

std::string_view StateName(VideoAdSdk::ShowCompletionState state) {
  return state == VideoAdSdk::ShowCompletionState::Completed ? "COMPLETED" : "SKIPPED";
}

}  // namespace

void VidraAdManager::Awake() { ClaimInstance(); }

void VidraAdManager::OnDestroy() {
  Release();
  Singleton::OnDestroy();
}

void VidraAdManager::Init() {
  if (isInit) return;
  // Any value other than "networks" leaves isInit false, so a later Init reads the setting again.
  if (engine::Settings::GetString("ad_standin") != "networks") {
    Info("VidraAdManager Init: the ad stand-in answers, the network stays off");
    return;
  }
  // The ids must be set before Initialize, as OnInitializationComplete requests ads with them and
  // the load answers are matched against them.
  gameID = VidraAdID::gameId_Android();
  RewardedAdID = VidraAdID::kRewarded_Android;
  InterstitialID = VidraAdID::kInterstitial_Android;
  if (!VideoAdSdk::IsSupported()) return;
  VideoAdSdk::Initialize(gameID, false, this);
  isInit = true;
}

void VidraAdManager::Release() {
  // Each cast yields the address of that base part, the same pointer the SDK was given for that
  // kind of request. Passing plain this would convert to one address and leave answers to the
  // other interfaces pending.
  VideoAdSdk::Forget(static_cast<VideoAdSdk::InitializationListener*>(this));
  VideoAdSdk::Forget(static_cast<VideoAdSdk::LoadListener*>(this));
  VideoAdSdk::Forget(static_cast<VideoAdSdk::ShowListener*>(this));
}

void VidraAdManager::OnInitializationComplete() {
  RequestRewardedAd(RewardedAdID);
  RequestInterstitial(InterstitialID);
  Info("VidraAd Initialization Complete.");
}

void VidraAdManager::OnInitializationFailed(VideoAdSdk::InitializationError, std::string_view message) {
  Error("VidraAd Initialization Failed: " + std::string(message));
}

void VidraAdManager::RequestRewardedAd(std::string_view type) {
  // Returns while a load is running or an ad is ready, so callers may ask as often as they like.
  if (isCachingReward || isCacheRewardFinish) return;
  isCacheRewardFinish = false;
  isCachingReward = true;
  Info("VidraAd Loading Ad: " + std::string(type));
  VideoAdSdk::Load(type, this);
}

void VidraAdManager::RequestInterstitial(std::string_view type) {
  if (isCachingInterstitial || isCacheInterstitialFinish) return;
  isCacheInterstitialFinish = false;
  isCachingInterstitial = true;
  Info("VidraAd Loading Ad: " + std::string(type));
  VideoAdSdk::Load(type, this);
}

// Shows the rewarded placement and keeps the callback for OnShowComplete. With neither flag set,
// the callback is dropped without a call and just a load is started.
void VidraAdManager::ShowRewardedAd(std::function<void(bool)> callback) {
  Info("VidraAd ShowRewardedAd isCachingReward: " + std::string(Word(isCachingReward)) +
       ", isCacheRewardFinish: " + std::string(Word(isCacheRewardFinish)));
  if (isCachingReward || isCacheRewardFinish) {
    ShowVideoRewardFun = std::move(callback);
    isShowingRewardAds = true;
    VideoAdSdk::Show(RewardedAdID, this);
    // Both flags are cleared so that the request at the end passes its guard and starts the next
    // load while the current ad is on screen.
    isCachingReward = false;
    isCacheRewardFinish = false;
  } else {
    isShowingRewardAds = false;
  }
  RequestRewardedAd(RewardedAdID);
}

void VidraAdManager::ShowInterstitialAd() {
  // Same flow as for the rewarded ad, without a callback to keep.
  if (isCachingInterstitial || isCacheInterstitialFinish) {
    isShowingInterstitialAds = true;
    VideoAdSdk::Show(InterstitialID, this);
    isCachingInterstitial = false;
    isCacheInterstitialFinish = false;
  }
  RequestInterstitial(InterstitialID);
}

void VidraAdManager::OnAdLoaded(std::string_view placementId) {
  Info("VidraAd Ad Loaded: " + std::string(placementId));
  // The id decides which pair of flags moves from loading to ready; an unknown id changes neither.
  if (placementId == RewardedAdID) {
    isCacheRewardFinish = true;
    isCachingReward = false;
  } else if (placementId == InterstitialID) {
    isCacheInterstitialFinish = true;
    isCachingInterstitial = false;
  }
}

void VidraAdManager::OnAdFailedToLoad(std::string_view placementId, VideoAdSdk::LoadError, std::string_view message) {
  Error("VidraAd Error loading Ad Unit " + std::string(placementId) + ": " + std::string(message));
  if (placementId == RewardedAdID) {
    // Back to idle, which lets the next request through. No retry starts here, so a further load
    // waits for a caller.
    isCacheRewardFinish = false;
    isCachingReward = false;
  } else if (placementId == InterstitialID) {
    isCacheInterstitialFinish = false;
    isCachingInterstitial = false;
  }
}

void VidraAdManager::OnShowFailure(std::string_view placementId, VideoAdSdk::ShowError, std::string_view message) {
  Error("VidraAd Error showing Ad Unit " + std::string(placementId) + ": " + std::string(message));
  // Nothing is on screen: an ad left marked as showing would keep the app-open ad away for good.
  if (placementId == RewardedAdID) {
    isShowingRewardAds = false;
    // The callback is discarded without being called, so a failed show gives its caller no answer
    // and cannot leak into the next one.
    ShowVideoRewardFun = nullptr;
  } else if (placementId == InterstitialID) {
    isShowingInterstitialAds = false;
  }
}

void VidraAdManager::OnShowStart(std::string_view placementId) { Info("VidraAd Show Start: " + std::string(placementId)); }

void VidraAdManager::OnShowClick(std::string_view placementId) { Info("VidraAd Show Click: " + std::string(placementId)); }

void VidraAdManager::OnShowComplete(std::string_view placementId, VideoAdSdk::ShowCompletionState state) {
  isShowingRewardAds = false;
  isShowingInterstitialAds = false;
  // The request is over either way: a skipped view gives no answer, and none is left for a later one.
  auto answer = placementId == RewardedAdID ? std::exchange(ShowVideoRewardFun, nullptr) : nullptr;
  if (answer && state == VideoAdSdk::ShowCompletionState::Completed) answer(true);
  if (placementId == RewardedAdID) {
    // Both flags must be false here, or RequestRewardedAd would return at its guard.
    isCacheRewardFinish = false;
    isCachingReward = false;
    RequestRewardedAd(RewardedAdID);
  } else if (placementId == InterstitialID) {
    isCacheInterstitialFinish = false;
    isCachingInterstitial = false;
    RequestInterstitial(InterstitialID);
  }
  Info("VidraAd Show Complete: " + std::string(placementId) + " " + std::string(StateName(state)));
}

}  // namespace game
