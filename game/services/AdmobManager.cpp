/*
 * Takes the ad network from consent to loaded ads and hands requests for each ad format to that
 * format's controller. Init asks for a consent update and, if ads may be requested already, starts
 * the network at once; the consent callbacks lead to the same initAdmob, so it can be entered
 * twice, and isAdmobInit turns the second entry into a preload alone. When the network answers,
 * the app-state subscription is made, and from then on a return to the foreground passes the tests
 * in OnAppStateChanged before an app-open ad is tried.
 */
#include "game/services/AdmobManager.h"

#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/platform/Settings.h"
#include "game/content/SaveData.h"
#include "game/services/AppOpenAdController.h"
#include "game/services/BannerViewController.h"
#include "game/services/InterstitialAdController.h"
#include "game/services/RewardedAdController.h"
#include "game/services/VidraAdManager.h"

namespace game {
namespace {

using engine::Log::Error;
using engine::Log::Info;

// The networks answer only when the ad stand-in hands the requests to them.
bool NetworksAnswer() { return engine::Settings::GetString("ad_standin") == "networks"; }

// Counts real time, so a paused or slowed game clock does not hold the request back as it does in
// RequestAfter.
engine::Routine RequestAfterRealtime(AdmobManager* manager, float delayTime) {
  Info("To RequestBannerByDelayTime");
  co_await engine::WaitRealtime(delayTime);
  Info("RequestBanner Now");
  manager->RequestBanner();
}

engine::Routine RequestAfter(AdmobManager* manager, float delayTime) {
  co_await engine::Wait(delayTime);
  manager->RequestBanner();
}

}  // namespace

void AdmobManager::Awake() { ClaimInstance(); }

void AdmobManager::OnDestroy() {
  // The subscription's callback captures `this`, so it is dropped while the object is still whole.
  Release();
  Singleton::OnDestroy();
}

void AdmobManager::Init() {
  if (isInit) return;
  // This return leaves isInit false, so a later Init reads the setting again instead of stopping
  // at the first line.
  if (!NetworksAnswer()) {
    Info("AdmobManager Init: the ad stand-in answers, the network stays off");
    return;
  }
  isInit = true;
  Info("AdmobManager Init");
  MainAdSdk::RequestConsentInfoUpdate(false, [this](std::optional<MainAdSdk::AdError> error) {
    OnConsentInfoUpdated(std::move(error));
  });
  // The consent update is not waited for: with permission already there, ads start loading now,
  // and a later initAdmob from the callback only preloads again.
  if (MainAdSdk::CanRequestAds()) {
    Info("admob cache CanRequestAds is true, init admob");
    initAdmob();
  } else {
    Info("admob cache CanRequestAds is false..");
  }
}

void AdmobManager::Release() {
  // 0 means not subscribed, so Release may run more than once; OnDestroy calls it as well.
  if (appStateSubscription_ != 0) MainAdSdk::UnsubscribeAppState(appStateSubscription_);
  appStateSubscription_ = 0;
}

void AdmobManager::OnConsentInfoUpdated(std::optional<MainAdSdk::AdError> consentError) {
  Info("admob OnConsentInfoUpdated");
  // A failed update shows no form and starts nothing from here; a start already made by Init stays
  // as it is.
  if (consentError) {
    Error("consentError is error.....and stop.");
    Error(consentError->ToString());
    return;
  }
  MainAdSdk::LoadAndShowConsentFormIfRequired([this](std::optional<MainAdSdk::AdError> formError) {
    // A form error is only logged, because the decision rests on CanRequestAds below, which can be
    // true although the form failed.
    if (formError) {
      Error("LoadAndShowConsentFormIfRequired form error and continue.");
      Error(formError->ToString());
    }
    if (MainAdSdk::CanRequestAds()) {
      Info("admob consent CanRequestAds is true, init admob");
      initAdmob();
    }
  });
}

void AdmobManager::initAdmob() {
  MainAdSdk::SetPartnerConsent(true, "v1.0.0");
  if (isAdmobInit) {
    ToAdmobPreloadAds();
    return;
  }
  // Set before Initialize answers, so a call that arrives in between does not initialise a second
  // time.
  isAdmobInit = true;
  MainAdSdk::Initialize([this](const std::vector<MainAdSdk::AdapterStatus>& adapters) {
    for (const MainAdSdk::AdapterStatus& adapter : adapters) {
      Info("Adapter: " + adapter.name + (adapter.ready ? " is initialized." : " not ready."));
    }
    // A second subscription would run OnAppStateChanged twice for one change and lose the first
    // id, which Release needs.
    if (appStateSubscription_ == 0) {
      appStateSubscription_ =
          MainAdSdk::SubscribeAppState([this](MainAdSdk::AppState state) { OnAppStateChanged(state); });
    }
    const bool canRequest = MainAdSdk::CanRequestAds();
    Info(std::string("canrequestAds>>>>>>>>>>>") + (canRequest ? "True" : "False"));
    if (canRequest) AdmobPreloadAds();
  });
}

void AdmobManager::ToAdmobPreloadAds() {
  if (MainAdSdk::CanRequestAds()) AdmobPreloadAds();
}

// Leaves the permission check to the caller, as initAdmob and ToAdmobPreloadAds make it. A
// repeated preload replaces a held app-open ad, since LoadAd destroys the old one first.
void AdmobManager::AdmobPreloadAds() {
  RequestInterstitial();
  RequestRewardedAd();
  AppOpenAdController::Instance().LoadAd();
}

void AdmobManager::RequestInterstitial() { InterstitialAdController::Instance().RequestInterstitial(); }

void AdmobManager::RequestRewardedAd() { RewardedAdController::Instance().RequestRewardedAd(); }

void AdmobManager::OnAppStateChanged(MainAdSdk::AppState state) {
  if (state != MainAdSdk::AppState::Foreground) return;
  // Ad consent alone is not enough here, unlike in RequestBanner. The second test keeps an
  // app-open ad from coming up over an interstitial or rewarded ad that is still marked as
  // showing.
  if (!SaveData::Instance().isAcceptProctol || IsShowingFullScreenAd()) return;
  Info("admob app open start to show app open ad....");
  AppOpenAdController::Instance().ShowAd();
}

bool AdmobManager::IsShowingFullScreenAd() const {
  // The video network's manager may not exist; a null one counts as showing nothing.
  const VidraAdManager* video = VidraAdManager::Instance();
  return InterstitialAdController::Instance().isShowingInterstitialAds || RewardedAdController::Instance().isShowingRewardAds ||
         (video && (video->isShowingRewardAds || video->isShowingInterstitialAds));
}

bool AdmobManager::IsLoadInterstitial() { return InterstitialAdController::Instance().IsLoadInterstitial(); }

bool AdmobManager::ShowInterstitial() { return InterstitialAdController::Instance().ShowInterstitial(); }

void AdmobManager::ShowRewardedAdWithInterstitial(std::function<void(bool)> callback) {
  InterstitialAdController::Instance().ShowRewardedAdWithInterstitial(std::move(callback));
}

bool AdmobManager::IsAdRewardReceive() { return RewardedAdController::Instance().IsRewardAdsRecievedAndLoad(); }

bool AdmobManager::ShowRewardedAd(std::function<void(bool)> callback) {
  return RewardedAdController::Instance().ShowRewardedAd(std::move(callback));
}

void AdmobManager::ShowBanner() { BannerViewController::Instance().ShowAd(); }

void AdmobManager::HideBanner() { BannerViewController::Instance().HideBanner(); }

bool AdmobManager::IsBannerLoaded() const { return BannerViewController::Instance().IsBannerLoaded(); }

float AdmobManager::ReturnBannerHight() const { return BannerViewController::Instance().ReturnBannerHight(); }

void AdmobManager::RequestBanner() {
  const SaveData& save = SaveData::Instance();
  // Without either consent the request is dropped, not kept for later, so it has to be made again
  // after the player agrees.
  if (save.isAcceptProctol || save.isAcceptProctolForAd) BannerViewController::Instance().DefaultLoadAd();
}

// Each call starts a routine of its own: delays of 5 and 8 seconds give two requests, and the
// later one loads nothing if a banner of the current form is already there.
void AdmobManager::RequestBannerByDelayTime(float delayTime) { StartRoutine(RequestAfterRealtime(this, delayTime)); }

void AdmobManager::DelayRequestBanner(float delayTime) { StartRoutine(RequestAfter(this, delayTime)); }

}  // namespace game
