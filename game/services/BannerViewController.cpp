/*
 * Owns at most one banner view, standard or collapsible, with isBannerOrigin telling which form is
 * current. LoadAdOrigin and LoadAd change the form by destroying the view and creating another,
 * and do nothing when a view of their own form exists; DefaultLoadAd chooses between them by the
 * flag. Handlers are registered before a load starts, and a click leads to a reload on the main
 * thread. Showing and hiding act on the view already there and load nothing.
 */
#include "game/services/BannerViewController.h"

#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/render/Screen.h"
#include "game/content/SaveData.h"
#include "game/services/AdmobID.h"

namespace game {
namespace {

using engine::Log::Error;
using engine::Log::Info;

bool TermsOrAdConsent() {
  const SaveData& save = SaveData::Instance();
  return save.isAcceptProctol || save.isAcceptProctolForAd;
}

}  // namespace

BannerViewController& BannerViewController::Instance() {
  static BannerViewController controller;
  return controller;
}

void BannerViewController::ResetClassState() {
  BannerViewController& c = Instance();
  // Destroyed explicitly, because the assignment below would only let go of the pointer.
  if (c.bannerView_) c.bannerView_->Destroy();
  c = BannerViewController{};
}

void BannerViewController::CreateBannerView(const std::string& bannerid) {
  Info("Creating banner view.");
  DestroyAd();
  // The desktop has no cut-outs: its safe area is the whole screen.
  const float safeWidth = static_cast<float>(engine::Screen::width());
  // Converts pixels to dp: 1920 pixels at a density of 1.5 give 1280, and the cast drops any
  // fraction.
  const int widthDp = static_cast<int>(safeWidth / MainAdSdk::BannerView::Density());
  bannerView_ = MainAdSdk::BannerView::Create(bannerid, widthDp);
  RegisterEventHandlers(bannerView_);
}

void BannerViewController::RegisterEventHandlers(const std::shared_ptr<MainAdSdk::BannerView>& view) {
  // The view holds this handler, so a shared pointer captured here would keep the view alive
  // through itself.
  view->OnBannerAdLoaded = [weak = std::weak_ptr(view)] {
    if (auto v = weak.lock()) Info("Banner view loaded an ad with response : " + v->ResponseInfo());
  };
  view->OnBannerAdLoadFailed = [](MainAdSdk::AdError error) {
    Error("Banner view failed to load an ad with error : " + error.ToString());
  };
  view->OnAdPaid = [](MainAdSdk::AdValue value) {
    Info("Banner view paid " + std::to_string(value.valueMicros) + " " + value.currencyCode + ".");
  };
  view->OnAdImpressionRecorded = [] { Info("Banner view recorded an impression."); };
  view->OnAdFullScreenContentOpened = [] { Info("Banner view full screen content opened."); };
  view->OnAdFullScreenContentClosed = [] { Info("Banner view full screen content closed."); };
  view->OnAdClicked = [] {
    // Posted rather than called, as the reload destroys the very view that is reporting the click.
    engine::MainThreadQueue::Post([] { Instance().ReloadBanner(); });
    Info("Banner view was clicked.");
  };
}

void BannerViewController::LoadAdOrigin() {
  if (!MainAdSdk::CanRequestAds()) return;
  // A standard view stays in place whether or not its ad has loaded; ReloadBanner is the way to
  // force a new one.
  if (bannerView_ && !bannerView_->Collapsible()) return;
  isBannerOrigin = true;
  DestroyAd();
  CreateBannerView(AdmobID::bannerId_origin());
  Info("Loading the standard banner ad.");
  bannerView_->LoadAd({});
}

void BannerViewController::LoadAd() {
  // The consent test is made here but not in LoadAdOrigin, which asks only for the network's
  // permission.
  if (!MainAdSdk::CanRequestAds() || !TermsOrAdConsent()) return;
  if (bannerView_ && bannerView_->Collapsible()) return;
  isBannerOrigin = false;
  DestroyAd();
  CreateBannerView(AdmobID::bannerId_auto());
  Info("Loading the collapsible banner ad.");
  bannerView_->LoadAd({{"collapsible", "bottom"}});
}

void BannerViewController::DefaultLoadAd() {
  if (isBannerOrigin) {
    Info(">>>>>>>>>>>>Default load banner ads<<<<<<<<<<<<<<<<");
    LoadAdOrigin();
  } else {
    LoadAd();
  }
}

// Destroying first is what forces the load: with a view of the current form still there,
// DefaultLoadAd would return without doing anything.
void BannerViewController::ReloadBanner() {
  DestroyAd();
  DefaultLoadAd();
}

// Changes the flag alone; the view in place is left as it is until a later load acts on the flag.
void BannerViewController::SetIsBannerOrigin() {
  isBannerOrigin = true;
  Info("BannerViewController: the standard banner is the current form");
}

void BannerViewController::ShowAd() {
  if (!TermsOrAdConsent() || !MainAdSdk::CanRequestAds() || !bannerView_) return;
  Info("Showing banner view.");
  bannerView_->Show();
  isBannerShow = true;
}

void BannerViewController::HideBanner() {
  if (bannerView_) bannerView_->Hide();
  isBannerShow = false;
}

void BannerViewController::DestroyAd() {
  if (bannerView_) {
    Info("Destroying banner view.");
    // bannerView_ is already null when Destroy runs, so code called from there finds no view to
    // use.
    std::exchange(bannerView_, nullptr)->Destroy();
  }
  isBannerShow = false;
}

bool BannerViewController::IsBannerLoaded() const { return bannerView_ && bannerView_->Loaded(); }

float BannerViewController::ReturnBannerHight() const { return bannerView_ ? bannerView_->GetHeightInPixels() : 0.0f; }

}  // namespace game
