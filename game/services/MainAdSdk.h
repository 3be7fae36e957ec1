#pragma once
// The desktop stand-in of the main ad network's SDK: consent information and form, start-up with
// its mediation adapters, full-screen ads (interstitial, rewarded, rewarded interstitial, app open),
// banner views and the app-state notifier. It behaves as the phone SDK does where the game can
// tell: loads take `ad_latency_ms` of unscaled game time and fail at the rate `ad_fail_rate`
// (drawn from a random stream of its own, seeded with `ad_seed`), an empty unit id fails the load,
// `offline` fails loads and the consent update, and the answers and ad events are delivered on the
// SDK's own thread. The consent and start-up answers and the app-state changes arrive on the main
// thread. Shown ads and the consent form go on screen through AdScreen.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class MainAdSdk {
 public:
  struct AdError {
    int code = 0;
    std::string message;
    std::string ToString() const;  ///< "Error Code:" code ", Error Message:" message
  };
  struct AdValue {
    std::int64_t valueMicros = 0;
    std::string currencyCode;
  };
  struct Reward {
    double amount = 0;
    std::string type;
  };
  struct AdapterStatus {
    std::string name;
    bool ready = false;
    std::string description;
  };
  enum class AppState { Foreground, Background };
  enum class Format { Interstitial, Rewarded, RewardedInterstitial, AppOpen };
  /// Extra request parameters ("collapsible" = "bottom").
  using Extras = std::map<std::string, std::string>;

  // Error codes of the answers.
  static constexpr int kInternalError = 0, kInvalidRequest = 1, kNetworkError = 2, kNoFill = 3,
                       kAlreadyShown = 4, kNotReady = 5, kNoScreen = 6;

  // Consent.
  /// Asks for the consent information; `done` (no error, or the error) on the main thread a frame later.
  static void RequestConsentInfoUpdate(bool tagForUnderAgeOfConsent, std::function<void(std::optional<AdError>)> done);
  /// Shows the consent form when consent is required and not yet given (setting
  /// `ad_consent_required`); `dismissed` (a form error or none) when it closes, at once when not needed.
  static void LoadAndShowConsentFormIfRequired(std::function<void(std::optional<AdError>)> dismissed);
  /// Consent is known: not required, or given on this device (in this run or an earlier one, read
  /// when the consent information is first asked for). Any thread.
  static bool CanRequestAds();
  /// The video partner's mediation adapter is told the consent (its own metadata call).
  static void SetPartnerConsent(bool consent, std::string_view version);
  static bool PartnerConsent();

  // Start-up.
  /// Starts the SDK; `done` with every adapter's status on the main thread a frame later.
  static void Initialize(std::function<void(const std::vector<AdapterStatus>&)> done);
  static bool Initialized();

  // App state: focus regained (Foreground) or lost (Background) of the window.
  static int SubscribeAppState(std::function<void(AppState)> listener);
  static void UnsubscribeAppState(int id);

  // The SDK's thread.
  /// True on the SDK's own thread.
  static bool OnSdkThread();
  /// Blocks until every answer handed to the SDK's thread has been delivered (no timing: the
  /// latency runs on game time, so a test steps frames and then waits here).
  static void WaitIdle();
  /// The SDK's clock in seconds (unscaled game time); on the SDK's thread, the time the answer
  /// being delivered was made.
  static double Now();
  /// Stops the thread and forgets every pending answer, the consent and the start-up.
  static void ResetClassState();

  class FullScreenAd;
  class BannerView;
};

/// A loaded interstitial, rewarded, rewarded-interstitial or app-open ad. Its events are
/// delivered on the SDK's thread; set them in the load answer, before showing.
class MainAdSdk::FullScreenAd : public std::enable_shared_from_this<MainAdSdk::FullScreenAd> {
 public:
  /// The ad, or the error; the stand-in never answers with neither.
  using LoadAnswer = std::function<void(std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error)>;

  /// Loads an ad of `format` for `unitId`; `answer` on the SDK's thread. Any thread.
  static void Load(Format format, std::string unitId, Extras extras, LoadAnswer answer);

  /// Loaded, not shown yet and not destroyed. Any thread.
  bool CanShowAd() const;
  /// Shows the ad; `onReward` for the rewarded formats, on the SDK's thread. A failure to open
  /// arrives as OnAdFullScreenContentFailed. Main thread.
  void Show(std::function<void(Reward)> onReward = nullptr);
  void Destroy();
  Format format() const { return format_; }
  const std::string& unitId() const { return unitId_; }
  std::string ResponseInfo() const;

  std::function<void(AdValue)> OnAdPaid;
  std::function<void()> OnAdImpressionRecorded;
  std::function<void()> OnAdClicked;
  std::function<void()> OnAdFullScreenContentOpened;
  std::function<void()> OnAdFullScreenContentClosed;
  std::function<void(AdError)> OnAdFullScreenContentFailed;

  FullScreenAd(Format format, std::string unitId, int serial);

 private:
  enum class State : int { Loaded, Shown, Destroyed };
  Format format_;
  std::string unitId_;
  int serial_;
  std::atomic<int> state_{0};
};

/// A banner view anchored at the bottom of the screen. Main thread, except its events, which are
/// delivered on the SDK's thread; set them before LoadAd.
class MainAdSdk::BannerView : public std::enable_shared_from_this<MainAdSdk::BannerView> {
 public:
  /// The device scale: screen pixels per density-independent unit (the screen width over 360).
  static float Density();
  /// The height in density-independent units of an anchored adaptive banner `widthDp` wide.
  static int AnchoredAdaptiveHeight(int widthDp);

  static std::shared_ptr<BannerView> Create(std::string unitId, int widthDp);
  /// Loads an ad; once it arrives the banner is on screen unless hidden.
  void LoadAd(Extras extras);
  void Show();
  void Hide();
  void Destroy();
  bool Loaded() const { return loaded_; }
  bool Collapsible() const;
  float GetHeightInPixels() const;
  const std::string& unitId() const { return unitId_; }
  std::string ResponseInfo() const;

  std::function<void()> OnBannerAdLoaded;
  std::function<void(AdError)> OnBannerAdLoadFailed;
  std::function<void(AdValue)> OnAdPaid;
  std::function<void()> OnAdImpressionRecorded;
  std::function<void()> OnAdClicked;
  std::function<void()> OnAdFullScreenContentOpened;
  std::function<void()> OnAdFullScreenContentClosed;

  BannerView(std::string unitId, int widthDp);

 private:
  friend class MainAdSdk;
  void Arrived(Extras extras);
  std::string unitId_;
  int widthDp_;
  Extras extras_;
  int loads_ = 0;  ///< loads started, so a late answer of an earlier load is dropped
  bool loaded_ = false, hidden_ = false, destroyed_ = false;
};

}  // namespace game
