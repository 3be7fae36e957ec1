#pragma once
// The main ad network's banner, preload and direct interstitial calls. Until the network is in
// place the banner and preload requests are logged and the interstitial follows the ad stand-in.
namespace game {

class AdmobManager {
 public:
  static AdmobManager& Instance();

  /// Requests a banner after `delayTime` seconds.
  void RequestBannerByDelayTime(float delayTime);
  /// An interstitial of this network is loaded.
  bool IsLoadInterstitial() const;
  /// Shows the loaded interstitial; false when none is loaded.
  bool ShowInterstitial();
  /// Starts loading this network's ads (once advertising is allowed).
  void ToAdmobPreloadAds();
};

}  // namespace game
