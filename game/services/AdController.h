#pragma once
// The ad facade the panels request rewarded and interstitial ads through. Until the ad networks are
// in place the stand-in named by the setting "ad_standin" answers. Requests are made on the main
// thread and every answer reaches the caller there (at once, or from a timed routine).
#include <string_view>

#include "engine/core/Callback.h"
#include "game/services/AdStandin.h"
#include "game/services/AdType.h"

namespace game {

class AdController {
 public:
  /// An ad answer: whether the ad succeeded and which source served it.
  using AdAnswer = engine::Callback<void(bool success, AdType source)>;

  /// The facade, made on first use with the stand-in the settings name.
  static AdController& Instance();
  /// Drops the facade (a fresh game makes a new one); pending timed answers go with the routines.
  static void ResetClassState();

  /// Reads the stand-in from the settings again.
  void Init();

  /// Shows a rewarded ad for the placement `msg` (`msg2` an optional second label, "" when none):
  /// `action(success, source)` later, or never. The reward is granted only on success.
  void ShowRewardAd(AdAnswer action, std::string_view msg, std::string_view msg2);
  /// Shows an interstitial; `action(success, source)` answers at once when an ad source answers.
  void ShowInterstitialAd(AdAnswer action);
  /// An interstitial is ready.
  bool IsInterstitialLoaded() const;
  /// An app-open ad is loaded, not expired and may be shown (never, until the networks are in place).
  bool IsAppOpenCanShow() const;

  const AdStandin& standin() const { return standin_; }

 private:
  AdStandin standin_;
};

}  // namespace game
