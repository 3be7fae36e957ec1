#pragma once
// The self-served ads the ad facade falls back on: an own rewarded video or an own interstitial,
// played by the ads overlay. At most three of each kind are counted per calendar day, and after one
// has been counted another is not started within the same or the next minute. The counts and the
// stamps of the last start (yyyyMMddHHmm of the local wall clock) live in the preferences store.
// A component kept across scenes; made on demand as an object "OurAdsManager". Main thread only.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "game/core/Singleton.h"

namespace game {

/// What the ads overlay plays: an interstitial (closable after 5 s) or a rewarded video.
enum class OurAdType : std::int32_t { INTER = 0, VIDEO = 1 };

/// The ads overlay as the services see it; the ui module installs it (the overlay sits above).
struct OurAdsPanelHooks {
  /// Shows the overlay and plays an ad of `type`; it answers `callback` when it closes. False when
  /// there is no overlay to show.
  bool (*RefreshPanel)(OurAdType type, std::function<void(bool)> callback) = nullptr;
  /// The overlay exists and is shown.
  bool (*IsShown)() = nullptr;
};

class OurAdsManager : public Singleton<OurAdsManager> {
 public:
  /// The manager, made (with its object, kept across scenes) when there is none.
  static OurAdsManager* Instance();
  static void InstallPanel(const OurAdsPanelHooks& hooks) { panel_ = hooks; }

  /// The wall clock the stamps are read from; tests set their own "now".
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  static void SetClock(Clock clock);

  /// Plays an own rewarded video; `callback(true)` only when it was watched to its end. A refusal
  /// (the daily limit, or one counted a minute ago) answers false at once with the tip
  /// "The AD is loading!".
  void ShowRewardedAd(std::function<void(bool)> callback);
  /// Plays an own interstitial; `callback(true)` when it closes, `callback(false)` at once, without
  /// a tip, when refused.
  void ShowInterstitial(std::function<void(bool)> callback);
  /// One more ad of the kind counted today (the overlay calls these when it closes).
  void UpdateDailyWatchOurAdsCount();
  void UpdateDailyInterstitialOurAdsCount();
  /// The overlay exists and is shown.
  bool IsAdShowing() const;
  /// Now as the number yyyyMMddHHmm of the local time.
  std::int64_t GetCurrentTime() const;
  /// `at` as the number yyyyMMddHHmm of the local time.
  static std::int64_t StampOf(std::chrono::system_clock::time_point at);

  std::int32_t dailyWatchCount = 0;
  std::int32_t dailyInterstitialCount = 0;
  std::string lastDailyWatchOurAdsTime = "0";          ///< stamp of the last own video started, "0" when never
  std::string lastDailyInterstitialOurAdsTime = "0";  ///< the same for the interstitials

  void Init() override;
  void Release() override;

 protected:
  void Awake() override;

 private:
  struct Limit;
  /// Applies the daily rules to one kind; true when an ad may start now (its stamp is then stored).
  bool TakeTurn(Limit limit);
  void Load();

  static inline OurAdsPanelHooks panel_;
};

}  // namespace game
