#pragma once
// The ad identifiers of the two networks, read from the settings each time (an installation
// configures its own): the main network's app id and the unit ids the controllers use, and the
// video network's game id and placements.
#include <string>

namespace game {

struct AdmobID {
  static std::string appId();            ///< setting "ad_app_id"
  static std::string bannerId_origin();  ///< standard banner, "ad_banner_id"
  static std::string bannerId_auto();    ///< collapsible banner, "ad_collapsible_banner_id"
  static std::string interId_auto();     ///< "ad_interstitial_id"
  static std::string rewardId_auto();    ///< "ad_rewarded_id"
  static std::string appopenId_auto();   ///< "ad_app_open_id"
  /// The network's public test unit of rewarded interstitials.
  static constexpr const char* kRewardedInterstitialTestId = "test-app-pub-0000000000000000/0000000000";
};

struct VidraAdID {
  static std::string gameId_Android();  ///< setting "video_ad_game_id"
  static constexpr const char* kInterstitial_Android = "Interstitial_Android";
  static constexpr const char* kRewarded_Android = "Rewarded_Android";
  static constexpr const char* kInterstitial_iOS = "Interstitial_iOS";
  static constexpr const char* kRewarded_iOS = "Rewarded_iOS";
};

}  // namespace game
