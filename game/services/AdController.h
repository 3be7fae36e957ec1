#pragma once
// The ad facade the panels request rewarded and interstitial ads through: it asks the main ad
// network, then the video-ad network, then the game's own ads, and reports which source served the
// ad. It also switches the banner between its two forms when a game starts and ends, and probes the
// connection, showing the network-check panel while the device stays offline with no ad ready.
// The setting "ad_standin" can put a fixed stand-in answer in place of the sources. Requests are
// made on the main thread and every answer reaches the caller there.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Callback.h"
#include "game/core/Singleton.h"
#include "game/services/AdStandin.h"
#include "game/services/AdType.h"

namespace game {

class AdController : public Singleton<AdController> {
 public:
  /// An ad answer: whether the ad succeeded and which source served it.
  using AdAnswer = engine::Callback<void(bool success, AdType source)>;

  /// The facade; without a services root one is made on an object "AdController" kept across loads.
  static AdController& Instance();
  static void ResetClassState();

  /// Becomes the facade, reads the stand-in from the settings and, the first time, registers the
  /// banner reactions. Calling it again only reads the stand-in again.
  void Init() override;

  /// Shows a rewarded ad for the placement `msg` (`msg2` an optional second label, "" when none):
  /// `action(success, source)` later, or never. The reward is granted only on success.
  void ShowRewardAd(AdAnswer action, std::string_view msg, std::string_view msg2);
  /// Shows an interstitial; `action(success, source)` answers at once when an ad network answers.
  void ShowInterstitialAd(AdAnswer action);
  /// An interstitial of either network is ready.
  bool IsInterstitialLoaded();
  /// An app-open ad is loaded, not expired and may be shown.
  bool IsAppOpenCanShow();

  const AdStandin& standin() const { return standin_; }
  /// The ad networks and the own ads answer (no fixed stand-in).
  bool UsesNetworks() const { return standin_.mode == AdStandin::Mode::Networks; }

  /// The callbacks of the latest rewarded and interstitial requests (a new request replaces them).
  AdAnswer actionRewardFun;
  AdAnswer actionInterFun;
  /// The analytics labels of the latest rewarded request.
  std::string EventKey1;
  std::string EventKey2;
  /// The connectivity watch: seconds since the last probe, the interval to the next one (0 at
  /// start, then 60 while connected and 10 while not) and the failed probes in a row.
  float passTime = 0;
  float deltaNetworkCheckTime = 0;
  std::int32_t networkFailedTimes = 0;

 protected:
  void Update() override;

 private:
  void AnswerStandinReward(AdAnswer action);
  void AnswerStandinInterstitial(AdAnswer action);

  // The sources, each answering the stored callback of its kind.
  void ShowOurRewardedAd();
  void ShowOurInterstitial();
  static void AnswerMainNetwork(bool success, std::string_view completeEvent);
  void AnswerReward(bool success, AdType source);
  void AnswerInterstitial(bool success, AdType source);
  // An analytics event of the latest rewarded request, with its one or two labels.
  void RewardEvent(std::string_view name) const;

  void OnProbeAnswer(bool connected);

  AdStandin standin_;
  bool bannerReactionsRegistered_ = false;
};

}  // namespace game
