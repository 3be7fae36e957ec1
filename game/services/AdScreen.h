#pragma once
// What the ad networks' stand-ins put on screen: one full-screen ad at a time (a countdown and a
// close button), the consent form and the banner strip. The state lives here; the ui module
// installs the hooks that draw it and reports the viewer's time and taps back through Advance,
// CloseAd, ClickAd and AnswerConsentForm (a test without the ui installs hooks of its own and
// calls those directly). Main thread only.
#include <functional>

namespace game {

struct AdScreenHooks {
  /// Puts the overlay of the full-screen ad on screen; false when it cannot be shown.
  bool (*OpenFullScreen)() = nullptr;
  void (*CloseFullScreen)() = nullptr;
  /// Puts the consent form on screen; false when it cannot be shown.
  bool (*OpenConsentForm)() = nullptr;
  void (*CloseConsentForm)() = nullptr;
  /// Shows or hides the banner strip at the bottom of the screen (the strip reads BannerHeight).
  void (*ShowBanner)() = nullptr;
  void (*HideBanner)() = nullptr;
};

class AdScreen {
 public:
  enum class Kind { Interstitial, Rewarded, AppOpen, VideoInterstitial, VideoRewarded };

  /// What a shown ad tells its network, on the main thread.
  struct AdEvents {
    std::function<void()> rewardEarned;                 ///< the countdown of a rewarded ad ended
    std::function<void()> clicked;                      ///< the viewer tapped the ad
    std::function<void(bool countdownEnded)> closed;    ///< the close button was pressed
  };

  static void Install(const AdScreenHooks& hooks);
  static void ResetClassState();

  // The full-screen ad.
  /// Opens an ad of `kind` that counts down `seconds`; false (nothing shown) when no overlay is
  /// installed, it refused, or another full-screen ad is on screen.
  static bool OpenAd(Kind kind, float seconds, AdEvents events);
  static bool AdShowing();
  static Kind ShownKind();
  /// Seconds left of the countdown (0 once it ended).
  static float Remaining();
  /// Rewarded kinds can be closed at any time (early: no reward); the others once the countdown ended.
  static bool CanClose();
  /// The countdown advanced by `seconds` of the viewer's time; a rewarded ad earns its reward as it ends.
  static void Advance(float seconds);
  /// The close button; ignored while the ad cannot be closed.
  static void CloseAd();
  static void ClickAd();

  // The consent form.
  /// Opens the form; `answer(consented)` follows the viewer's choice. False when it cannot be shown.
  static bool OpenConsentForm(std::function<void(bool consented)> answer);
  static bool ConsentFormShowing();
  static void AnswerConsentForm(bool consented);

  // The banner strip.
  static void ShowBanner(float heightPixels);
  static void HideBanner();
  static bool BannerShowing();
  static float BannerHeight();
  /// The viewer tapped the strip.
  static void ClickBanner();
  /// What a tap on the shown strip reports (the banner view that showed it sets this).
  static void SetBannerClick(std::function<void()> click);
};

}  // namespace game
