#pragma once
// The main network's banner at the bottom of the screen, in one of two forms: the standard banner
// (in the menus and in a game) and the collapsible one (when a result panel opens). The view is
// made again whenever the form changes or it is clicked. Main thread.
#include <memory>
#include <string>

#include "game/services/MainAdSdk.h"

namespace game {

class BannerViewController {
 public:
  static BannerViewController& Instance();
  /// Drops the banner and forgets the form (a fresh game).
  static void ResetClassState();

  void CreateBannerView(const std::string& bannerid);
  /// Loads the standard banner unless one is held.
  void LoadAdOrigin();
  /// Loads the collapsible banner unless one is held (once the terms or ad consent were accepted).
  void LoadAd();
  /// The banner of the current form.
  void DefaultLoadAd();
  void ReloadBanner();
  /// Marks the standard banner as the current form.
  void SetIsBannerOrigin();
  bool GetIsBannerOrigin() const { return isBannerOrigin; }
  bool IsBannerOrigin() const { return isBannerOrigin; }
  void ShowAd();
  void HideBanner();
  void DestroyAd();
  bool IsBannerLoaded() const;
  bool IsBannerShow() const { return isBannerShow; }
  /// The height in screen pixels (0 without a banner).
  float ReturnBannerHight() const;
  /// The held view, or nullptr.
  const std::shared_ptr<MainAdSdk::BannerView>& bannerView() const { return bannerView_; }

  bool isBannerShow = false;
  bool isBannerOrigin = false;

 private:
  void RegisterEventHandlers(const std::shared_ptr<MainAdSdk::BannerView>& view);
  std::shared_ptr<MainAdSdk::BannerView> bannerView_;
};

}  // namespace game
