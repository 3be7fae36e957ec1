/*
 * Holds one app-open ad with its expiry time and keeps a next one coming: LoadAd drops the old ad
 * and requests another, OnLoaded stores it, ShowAd displays it, and its closing loads again.
 * mutex_ guards the ad and its expiry, and the banner and reload work that follows an ad event is
 * posted to the main thread. The banner is hidden for a show and brought back when the ad closes
 * or fails to open.
 */
#include "game/services/AppOpenAdController.h"

#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "game/services/AdmobID.h"
#include "game/services/AdmobManager.h"

namespace game {
namespace {

using engine::Log::Error;
using engine::Log::Info;

void ShowTheBanner() {
  if (AdmobManager* manager = AdmobManager::Instance()) manager->ShowBanner();
}

}  // namespace

AppOpenAdController& AppOpenAdController::Instance() {
  static AppOpenAdController controller;
  return controller;
}

void AppOpenAdController::ResetClassState() {
  AppOpenAdController& c = Instance();
  std::lock_guard lock(c.mutex_);
  c._appOpenAd = nullptr;
  c._expireTime = 0;
}

void AppOpenAdController::LoadAd() {
  if (!MainAdSdk::CanRequestAds()) return;
  Info("App open ad start to load ad>>>>>>>>>>>>>>");
  // The old ad goes first, so CanShowAd answers false until OnLoaded has stored the new one.
  DestroyAd();
  ShowTheBanner();
  Info("Loading app open ad.");
  MainAdSdk::FullScreenAd::Load(MainAdSdk::Format::AppOpen, AdmobID::appopenId_auto(), {},
                                [this](std::shared_ptr<MainAdSdk::FullScreenAd> ad, std::optional<MainAdSdk::AdError> error) {
                                  OnLoaded(std::move(ad), std::move(error));
                                });
}

// A failed load leaves no ad and is not retried here; the next ShowAd finds none and loads again.
void AppOpenAdController::OnLoaded(std::shared_ptr<MainAdSdk::FullScreenAd> ad, std::optional<MainAdSdk::AdError> error) {
  if (error) {
    Error("App open ad failed to load an ad with error : " + error->ToString());
    return;
  }
  if (!ad) {
    Error("Unexpected error: App open ad load event fired with null ad and null error.");
    return;
  }
  Info("App open ad loaded with response : " + ad->ResponseInfo());
  // The handlers are attached before the ad is stored, so ShowAd cannot pick up an ad that lacks
  // them.
  RegisterEventHandlers(ad);
  std::lock_guard lock(mutex_);
  _appOpenAd = std::move(ad);
  // TIMEOUT is 14400 seconds: an ad stored when Now() is 1000 can be shown until just before
  // 15400.
  _expireTime = MainAdSdk::Now() + TIMEOUT;
}

bool AppOpenAdController::CanShowAd() {
  bool can = false;
  {
    std::lock_guard lock(mutex_);
    // Ad and expiry are read under one lock, so both belong to the same load.
    can = _appOpenAd && MainAdSdk::Now() < _expireTime && _appOpenAd->CanShowAd();
  }
  Info(std::string("CanShowAd() ") + (can ? "True" : "False"));
  return can;
}

void AppOpenAdController::ShowAd() {
  if (!MainAdSdk::CanRequestAds()) return;
  // The ad requested here is not shown when it arrives; it is kept for a later ShowAd.
  if (!CanShowAd()) {
    Error("App open ad is not ready yet.hen start to load;");
    LoadAd();
    return;
  }
  Info("Showing app open ad.");
  if (AdmobManager* manager = AdmobManager::Instance()) manager->HideBanner();
  std::shared_ptr<MainAdSdk::FullScreenAd> ad;
  {
    std::lock_guard lock(mutex_);
    // Copied under the lock and shown outside it: the copy keeps the ad alive if another replaces
    // it, and a callback during Show can still take mutex_.
    ad = _appOpenAd;
  }
  if (ad) ad->Show();
}

void AppOpenAdController::DestroyAd() {
  std::shared_ptr<MainAdSdk::FullScreenAd> held;
  {
    std::lock_guard lock(mutex_);
    // Taken out under the lock but destroyed after it, so Destroy does not run with mutex_ held.
    held = std::exchange(_appOpenAd, nullptr);
  }
  if (held) held->Destroy();
}

void AppOpenAdController::RegisterEventHandlers(const std::shared_ptr<MainAdSdk::FullScreenAd>& ad) {
  ad->OnAdPaid = [](MainAdSdk::AdValue value) {
    Info("App open ad paid " + std::to_string(value.valueMicros) + " " + value.currencyCode + ".");
  };
  ad->OnAdImpressionRecorded = [] { Info("App open ad recorded an impression."); };
  ad->OnAdClicked = [] { Info("App open ad was clicked."); };
  ad->OnAdFullScreenContentOpened = [] { Info("App open ad full screen content opened."); };
  // The banner and the next load belong to the main thread.
  ad->OnAdFullScreenContentClosed = [this] {
    Info("App open ad full screen content closed.");
    engine::MainThreadQueue::Post([this] {
      ShowTheBanner();
      LoadAd();
    });
  };
  // Unlike a close, a failed opening loads nothing: the ad stays held, and the next ShowAd tests
  // it again.
  ad->OnAdFullScreenContentFailed = [](MainAdSdk::AdError error) {
    engine::MainThreadQueue::Post([] { ShowTheBanner(); });
    Error("App open ad failed to open full screen content with error : " + error.ToString());
  };
}

}  // namespace game
