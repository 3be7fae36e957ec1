/*
 * Keeps the state of the simulated ads, consent form and banner in one shared State and calls the
 * installed hooks to draw it. A full-screen ad goes through OpenAd, Advance as time passes, and
 * CloseAd, with its events reported on the way. Opening writes the state before calling the hook
 * and undoes it on refusal; closing clears the state before the hook and the callback run. Install
 * has to come before the first open, as without hooks OpenAd and OpenConsentForm return false.
 */
#include "game/services/AdScreen.h"

#include <algorithm>
#include <utility>

namespace game {
namespace {

struct FullScreen {
  bool showing = false;
  AdScreen::Kind kind = AdScreen::Kind::Interstitial;
  float remaining = 0;
  bool rewarded = false;
  AdScreen::AdEvents events;
};

struct State {
  AdScreenHooks hooks;
  FullScreen ad;
  bool consentShowing = false;
  std::function<void(bool)> consentAnswer;
  bool bannerShowing = false;
  float bannerHeight = 0;
  std::function<void()> bannerClick;
};

State& S() {
  static State state;
  return state;
}

bool IsRewarded(AdScreen::Kind kind) { return kind == AdScreen::Kind::Rewarded || kind == AdScreen::Kind::VideoRewarded; }

}  // namespace

void AdScreen::Install(const AdScreenHooks& hooks) { S().hooks = hooks; }

void AdScreen::ResetClassState() {
  const AdScreenHooks hooks = S().hooks;  // installed once by a module: kept across resets
  S() = State{};
  S().hooks = hooks;
}

bool AdScreen::OpenAd(Kind kind, float seconds, AdEvents events) {
  State& s = S();
  if (s.ad.showing || !s.hooks.OpenFullScreen) return false;
  // Filled in before the hook runs, so an overlay being built can already read the kind and the
  // countdown. A negative duration becomes 0.
  s.ad = FullScreen{true, kind, std::max(seconds, 0.0f), false, std::move(events)};
  if (!s.hooks.OpenFullScreen()) {
    s.ad = FullScreen{};
    return false;
  }
  return true;
}

bool AdScreen::AdShowing() { return S().ad.showing; }
AdScreen::Kind AdScreen::ShownKind() { return S().ad.kind; }
float AdScreen::Remaining() { return S().ad.remaining; }
bool AdScreen::CanClose() { return S().ad.showing && (IsRewarded(S().ad.kind) || S().ad.remaining <= 0); }

void AdScreen::Advance(float seconds) {
  FullScreen& ad = S().ad;
  // Once the countdown is at 0 later calls stop here, so the reward is reported once. A 5 second
  // ad advanced by 2 each time goes 3, 1, 0 and earns its reward on the third call.
  if (!ad.showing || ad.remaining <= 0) return;
  ad.remaining = std::max(ad.remaining - seconds, 0.0f);
  if (ad.remaining > 0 || !IsRewarded(ad.kind) || ad.rewarded) return;
  ad.rewarded = true;
  if (ad.events.rewardEarned) ad.events.rewardEarned();
}

void AdScreen::CloseAd() {
  State& s = S();
  if (!CanClose()) return;
  // The ad is moved out and the state cleared first, so the closed callback may open the next ad.
  // A rewarded ad closed with 3 seconds left reports false.
  FullScreen closing = std::exchange(s.ad, FullScreen{});
  if (s.hooks.CloseFullScreen) s.hooks.CloseFullScreen();
  if (closing.events.closed) closing.events.closed(closing.remaining <= 0);
}

void AdScreen::ClickAd() {
  FullScreen& ad = S().ad;
  if (ad.showing && ad.events.clicked) ad.events.clicked();
}

bool AdScreen::OpenConsentForm(std::function<void(bool)> answer) {
  State& s = S();
  if (s.consentShowing || !s.hooks.OpenConsentForm) return false;
  s.consentShowing = true;
  s.consentAnswer = std::move(answer);
  if (!s.hooks.OpenConsentForm()) {
    s.consentShowing = false;
    s.consentAnswer = nullptr;
    return false;
  }
  return true;
}

bool AdScreen::ConsentFormShowing() { return S().consentShowing; }

void AdScreen::AnswerConsentForm(bool consented) {
  State& s = S();
  // A second answer is ignored. The form counts as closed before the callback runs, which may thus
  // open it again.
  if (!s.consentShowing) return;
  s.consentShowing = false;
  auto answer = std::exchange(s.consentAnswer, nullptr);
  if (s.hooks.CloseConsentForm) s.hooks.CloseConsentForm();
  if (answer) answer(consented);
}

void AdScreen::ShowBanner(float heightPixels) {
  State& s = S();
  s.bannerHeight = heightPixels;
  // Showing a strip that is already up only changes the stored height; the hook is not called
  // again.
  const bool wasShowing = std::exchange(s.bannerShowing, true);
  if (!wasShowing && s.hooks.ShowBanner) s.hooks.ShowBanner();
}

void AdScreen::HideBanner() {
  State& s = S();
  // The height and the click function survive hiding; only the showing flag changes.
  if (!std::exchange(s.bannerShowing, false)) return;
  if (s.hooks.HideBanner) s.hooks.HideBanner();
}

bool AdScreen::BannerShowing() { return S().bannerShowing; }
float AdScreen::BannerHeight() { return S().bannerHeight; }

void AdScreen::ClickBanner() {
  if (!S().bannerShowing || !S().bannerClick) return;
  auto click = S().bannerClick;  // the click may replace the banner and with it this function
  click();
}

void AdScreen::SetBannerClick(std::function<void()> click) { S().bannerClick = std::move(click); }

}  // namespace game
