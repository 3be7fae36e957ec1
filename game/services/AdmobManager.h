#pragma once
// The main ad network: the consent and start-up sequence, the preload of its ads, the app-open ad
// when the app returns to the foreground, and the forwarders to one controller per ad format. A
// component of the services root, also reached by Instance() (nullptr while none exists). The
// network is started only when the setting "ad_standin" is "networks"; otherwise it stays silent
// and no ad loads. Main thread, except the callbacks of the rewarded shows, which answer on the
// SDK's thread.
#include <functional>

#include "game/core/Singleton.h"
#include "game/services/MainAdSdk.h"

namespace game {

class AdmobManager : public Singleton<AdmobManager> {
 public:
  static AdmobManager* Instance() { return _instance; }

  bool isInit = false;
  bool isAdmobInit = false;

  /// The consent and start-up sequence, once.
  void Init() override;
  void Release() override;
  void initAdmob();
  void OnConsentInfoUpdated(std::optional<MainAdSdk::AdError> consentError);
  /// Preloads when ads may be requested.
  void ToAdmobPreloadAds();
  /// An interstitial, a rewarded ad and an app-open ad.
  void AdmobPreloadAds();
  void RequestInterstitial();
  void RequestRewardedAd();
  void OnAppStateChanged(MainAdSdk::AppState state);

  bool IsLoadInterstitial();
  bool ShowInterstitial();
  /// Shows the interstitial as a rewarded ad: `callback(true)` on the SDK's thread when closed;
  /// nothing when none can be shown or it fails to open.
  void ShowRewardedAdWithInterstitial(std::function<void(bool)> callback);
  /// A rewarded ad is loaded (starts a load when none is).
  bool IsAdRewardReceive();
  /// Shows the rewarded ad: `callback(earned)` on the SDK's thread when closed; false when none.
  bool ShowRewardedAd(std::function<void(bool)> callback);

  void ShowBanner();
  void HideBanner();
  bool IsBannerLoaded() const;
  /// The banner's height in screen pixels (0 without one).
  float ReturnBannerHight() const;
  /// The banner in its current form, once the terms or ad consent were accepted.
  void RequestBanner();
  /// RequestBanner after `delayTime` seconds of real time.
  void RequestBannerByDelayTime(float delayTime);
  /// RequestBanner after `delayTime` seconds of game time.
  void DelayRequestBanner(float delayTime);

  /// An interstitial, rewarded or video-network ad is on screen.
  bool IsShowingFullScreenAd() const;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  int appStateSubscription_ = 0;
};

}  // namespace game
