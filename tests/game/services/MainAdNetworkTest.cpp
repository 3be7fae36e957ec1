/*
 * Drives the main ad network from start-up through consent, loading, showing and closing, with
 * game time and the ad screen under the test's control. Settings are applied first, then StartMain
 * begins the flow, Run lets time pass so that loads and answers arrive, and Watch or AdScreen
 * plays the user's part. Results are read from the AdmobManager, from the controller singletons
 * and from captured log lines. Steps depend on their order, because a check made before the next
 * Run sees the state before pending work is done.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/platform/Preferences.h"
#include "game/services/AppOpenAdController.h"
#include "game/services/BannerViewController.h"
#include "game/services/InterstitialAdController.h"
#include "game/services/RewardedAdController.h"
#include "tests/game/services/AdNetworkFixture.h"
#include "tests/support/TempDir.h"

namespace game::test {
namespace {

using engine::LogLevel;

using MainNetwork = AdNetworkTest;

// Covers the three full-screen kinds, which start-up loads by itself; a banner is requested
// separately by the tests that need one.
bool EverythingLoaded() {
  return InterstitialAdController::Instance().CanShowAd() && RewardedAdController::Instance().IsRewardAdsRecieved() &&
         AppOpenAdController::Instance().CanShowAd();
}

TEST_F(MainNetwork, StartsOnceConsentIsKnown) {
  struct Case {
    const char* name;
    const char* standin;
    bool required, offline, formShows;
    bool formExpected, adsExpected;
    const char* line;  // a line the start-up writes
  };
  const Case cases[] = {
      {"consent not required", "networks", false, false, true, false, true, "Adapter: MainAdSdk is initialized."},
      {"consent given on the form", "networks", true, false, true, true, true, "canrequestAds>>>>>>>>>>>True"},
      {"form cannot show", "networks", true, false, false, false, false, "LoadAndShowConsentFormIfRequired form error and continue."},
      {"offline consent update", "networks", false, true, true, false, false, "consentError is error.....and stop."},
      {"ads answered by the stand-in", "none", false, false, true, false, false, "the network stays off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case starts over before its settings are applied, and the settings must be in place
    // before StartMain reads them. The capture is made inside the loop so that a line from an
    // earlier case cannot satisfy this one.
    Fresh();
    LogCapture lines;
    Set(std::string("ad_standin=") + c.standin);
    Set(std::string("ad_consent_required=") + (c.required ? "true" : "false"));
    Set(std::string("offline=") + (c.offline ? "true" : "false"));
    screenTakes = c.formShows;
    StartMain();
    Run();
    EXPECT_EQ(AdScreen::ConsentFormShowing(), c.formExpected);
    if (c.formExpected) {
      EXPECT_FALSE(MainAdSdk::CanRequestAds());
      AdScreen::AnswerConsentForm(false);  // refusing personalised ads still lets ads be requested
    }
    // Loads begin only after consent is settled, so the form is answered first and this stretch
    // gives the ads time to arrive. Where no ads are expected, the same wait shows that none turn
    // up late.
    Run(0.2);
    EXPECT_EQ(EverythingLoaded(), c.adsExpected);
    EXPECT_TRUE(lines.Has(LogLevel::Info, c.line) || lines.Has(LogLevel::Error, c.line))
        << c.line;
  }
}

TEST_F(MainNetwork, ConsentGivenOnceIsRememberedByTheNextRun) {
  TempDir dir;
  ASSERT_TRUE(engine::Preferences::Open(dir.path() / "prefs.db"));
  Set("ad_consent_required=true");
  StartMain();
  Run();
  ASSERT_TRUE(AdScreen::ConsentFormShowing());
  AdScreen::AnswerConsentForm(true);
  Run(0.2);
  ASSERT_TRUE(EverythingLoaded());

  // Only the preferences file carries over, so the consent found below must have been stored there
  // by the first run.
  Fresh();  // the next run, on the same device
  ASSERT_TRUE(engine::Preferences::Open(dir.path() / "prefs.db"));
  Set("ad_consent_required=true");
  LogCapture lines;
  StartMain();
  // Checked before any Run: the remembered consent is used during start-up itself, without waiting
  // for a consent update.
  EXPECT_TRUE(lines.Has(LogLevel::Info, "admob cache CanRequestAds is true"));
  Run(0.2);
  EXPECT_FALSE(AdScreen::ConsentFormShowing());
  EXPECT_TRUE(EverythingLoaded());
  engine::Preferences::Close();
}

TEST_F(MainNetwork, RewardedAnswersWhetherThisShowEarnedTheReward) {
  AdmobManager* admob = StartMain();
  Run(0.2);
  Answers first, second;
  ASSERT_TRUE(admob->IsAdRewardReceive());
  ASSERT_TRUE(admob->ShowRewardedAd(first.Listener()));
  EXPECT_TRUE(admob->IsShowingFullScreenAd());
  Watch(2);  // the whole countdown
  Run();
  EXPECT_EQ(first.count, 1);
  EXPECT_TRUE(first.last);
  EXPECT_FALSE(first.onMainThread) << "the network answers on its own thread";
  EXPECT_TRUE(log.Has(LogLevel::Info, "admob reward on rewarded : True"));

  Run(0.2);  // the next ad loads after the close
  ASSERT_TRUE(admob->ShowRewardedAd(second.Listener()));
  // One step short of the two that the first show needed, so the ad closes without earning the
  // reward and the listener hears false.
  Watch(1);  // closed before the countdown ends
  Run();
  EXPECT_EQ(second.count, 1);
  EXPECT_FALSE(second.last);
  // Still 1: the second show must answer its own listener and not the one left from the first.
  EXPECT_EQ(first.count, 1);
  EXPECT_FALSE(admob->IsShowingFullScreenAd());
}

TEST_F(MainNetwork, RewardedWithoutAnAdOrFailingToOpenGivesNoAnswer) {
  AdmobManager* admob = StartMain();
  Answers early, refused;
  EXPECT_FALSE(admob->ShowRewardedAd(early.Listener()));  // nothing loaded yet
  Run(0.2);
  screenTakes = false;
  // True here means only that a show was begun. The failure to open comes during the next Run, and
  // it frees the full-screen state without calling the listener.
  ASSERT_TRUE(admob->ShowRewardedAd(refused.Listener()));
  Run();
  EXPECT_TRUE(log.Has(LogLevel::Error, "Rewarded ad failed to open full screen content"));
  EXPECT_FALSE(admob->IsShowingFullScreenAd());
  screenTakes = true;
  Answers later;
  ASSERT_TRUE(admob->IsAdRewardReceive());
  ASSERT_TRUE(admob->ShowRewardedAd(later.Listener()));
  Watch(2);
  Run();
  // Checked after a later ad has been watched to the end, so a listener wrongly kept from the two
  // failed attempts would have been called by now.
  EXPECT_EQ(early.count + refused.count, 0);
  EXPECT_EQ(later.count, 1);
}

TEST_F(MainNetwork, InterstitialAsARewardAnswersTrueWhenClosedAndNeverForAFailedOpen) {
  AdmobManager* admob = StartMain();
  Run(0.2);
  Answers reward;
  ASSERT_TRUE(admob->IsLoadInterstitial());
  admob->ShowRewardedAdWithInterstitial(reward.Listener());
  AdScreen::CloseAd();  // too early: an interstitial closes only after its countdown
  EXPECT_TRUE(AdScreen::AdShowing());
  Watch(2);
  Run();
  EXPECT_EQ(reward.count, 1);
  EXPECT_TRUE(reward.last);

  Run(0.2);
  // A failed open must drop its listener. If it were kept, closing the plain interstitial shown
  // below would pay out a reward nobody asked for, and old.count would be 1.
  Answers old;
  screenTakes = false;
  admob->ShowRewardedAdWithInterstitial(old.Listener());
  Run();
  screenTakes = true;
  ASSERT_TRUE(admob->ShowInterstitial());  // a plain interstitial, later
  Watch(2);
  Run();
  EXPECT_EQ(old.count, 0);
  // Either state is accepted, because the replacement ad may still be loading this soon after the
  // close.
  EXPECT_TRUE(admob->IsLoadInterstitial() || InterstitialAdController::isCachingInter);
}

TEST_F(MainNetwork, ForegroundShowsTheAppOpenAdOnlyWhenNoOtherAdShows) {
  AdmobManager* admob = StartMain();
  Run(0.2);
  Answers reward;
  ASSERT_TRUE(admob->ShowRewardedAd(reward.Listener()));
  // Pausing and resuming stands for leaving the app and coming back. The log keeps its lines for
  // the whole test, so the absence of the app-open line has to be checked before the second resume
  // writes it.
  engine::Engine::SetApplicationPaused(true);
  engine::Engine::SetApplicationPaused(false);
  EXPECT_FALSE(log.Has(LogLevel::Info, "admob app open start to show app open ad...."));
  EXPECT_EQ(AdScreen::ShownKind(), AdScreen::Kind::Rewarded);
  Watch(2);
  Run();

  engine::Engine::SetApplicationPaused(true);
  engine::Engine::SetApplicationPaused(false);
  EXPECT_TRUE(log.Has(LogLevel::Info, "admob app open start to show app open ad...."));
  ASSERT_TRUE(AdScreen::AdShowing());
  EXPECT_EQ(AdScreen::ShownKind(), AdScreen::Kind::AppOpen);
  Watch(2);
  Run(0.2);
  EXPECT_TRUE(AppOpenAdController::Instance().CanShowAd()) << "a new app-open ad loads after the close";

  // An app-open ad was just confirmed as loaded, so the unaccepted terms are the reason nothing
  // shows, not a missing ad.
  SaveData::Instance().isAcceptProctol = false;
  engine::Engine::SetApplicationPaused(true);
  engine::Engine::SetApplicationPaused(false);
  EXPECT_FALSE(AdScreen::AdShowing()) << "no app-open ad before the terms are accepted";
}

TEST_F(MainNetwork, AnAppOpenAdOlderThanFourHoursIsNotShownAndANewOneLoads) {
  StartMain();
  Run(0.2);
  ASSERT_TRUE(AppOpenAdController::Instance().CanShowAd());
  MoveClock(AppOpenAdController::TIMEOUT + 1);
  Run();
  EXPECT_FALSE(AppOpenAdController::Instance().CanShowAd());
  // Showing an expired ad displays nothing but starts a new load, which is why the same call
  // succeeds after the next Run.
  AppOpenAdController::Instance().ShowAd();
  EXPECT_FALSE(AdScreen::AdShowing());
  EXPECT_TRUE(log.Has(LogLevel::Error, "App open ad is not ready yet.hen start to load;"));
  Run(0.2);
  ASSERT_TRUE(AppOpenAdController::Instance().CanShowAd());
  AppOpenAdController::Instance().ShowAd();
  EXPECT_EQ(AdScreen::ShownKind(), AdScreen::Kind::AppOpen);
}

TEST_F(MainNetwork, LoadsFailAsTheSettingsSay) {
  struct Case {
    const char* setting;
    const char* error;
  };
  const Case cases[] = {
      {"ad_fail_rate=1", "Interstitial ad failed to load an ad with error : Error Code:3, Error Message:No fill."},
      {"ad_interstitial_id=", "Interstitial ad failed to load an ad with error : Error Code:1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    Fresh();
    LogCapture lines;
    Set(c.setting);
    AdmobManager* admob = StartMain();
    Run(0.2);
    // Counts only lines with the interstitial's own text, since a fail rate of 1 makes the other
    // kinds fail as well.
    auto failures = [&lines, &c] {
      return std::count_if(lines.lines.begin(), lines.lines.end(), [&c](const auto& line) {
        return line.first == LogLevel::Error && line.second.find(c.error) != std::string::npos;
      });
    };
    EXPECT_EQ(failures(), 1);
    // This query has a side effect: finding no ad, it requests another, and that request produces
    // the second failure counted below.
    EXPECT_FALSE(admob->IsLoadInterstitial());
    Run(0.2);
    EXPECT_EQ(failures(), 2) << "asking again loads again";
  }
}

TEST_F(MainNetwork, LoadsTakeTheirLatencyOfGameTime) {
  Set("ad_latency_ms=3000");
  AdmobManager* admob = StartMain();
  Run(2.5);
  EXPECT_FALSE(admob->IsLoadInterstitial());
  // 2.5 + 0.6 = 3.1 seconds, just past the 3-second latency. It also shows that the query above
  // did not restart the running load, which would then have needed until 5.5.
  Run(0.6);
  EXPECT_TRUE(admob->IsLoadInterstitial());
}

TEST_F(MainNetwork, FailuresComeFromTheNetworksOwnSeededStream) {
  // Plays twelve loads and writes L for loaded or F for failed, then returns that string with the
  // engine's next random number. The optional extra engine draws should leave the string
  // unchanged.
  auto outcomes = [this](bool touchEngineRandom) {
    Fresh();
    Set("ad_fail_rate=0.5");
    Set("ad_seed=7");
    StartMain();
    std::string seen;
    for (int i = 0; i < 12; ++i) {
      if (touchEngineRandom) engine::Random::NextUInt();
      Run(0.2);
      seen += InterstitialAdController::Instance().CanShowAd() ? 'L' : 'F';
      // The held ad and the loading flag are both cleared so that the request starts a fresh load,
      // and with it a new outcome, in the next round.
      InterstitialAdController::Instance().DestroyAd();
      InterstitialAdController::isCachingInter = false;
      InterstitialAdController::Instance().RequestInterstitial();
    }
    return std::pair(seen, engine::Random::NextUInt());
  };
  const auto [plain, engineNext] = outcomes(false);
  EXPECT_NE(plain.find('L'), std::string::npos);
  EXPECT_NE(plain.find('F'), std::string::npos);
  EXPECT_EQ(outcomes(true).first, plain) << "the engine's draws do not move the network's";
  Fresh();
  // The plain run made no engine draws of its own, so its next number must equal the first one
  // after a fresh start.
  EXPECT_EQ(engine::Random::NextUInt(), engineNext) << "the network's draws do not move the engine's";
}

TEST_F(MainNetwork, BannerFormsReplaceEachOtherOnlyWhenTheFormChanges) {
  StartMain();
  Run(0.2);
  BannerViewController& banner = BannerViewController::Instance();
  banner.LoadAd();
  Run(0.2);
  const auto collapsible = banner.bannerView();
  ASSERT_TRUE(collapsible && collapsible->Collapsible());
  EXPECT_TRUE(AdScreen::BannerShowing());
  EXPECT_FALSE(banner.IsBannerOrigin());

  banner.LoadAd();
  EXPECT_EQ(banner.bannerView(), collapsible) << "a collapsible request while one is held does nothing";
  banner.LoadAdOrigin();
  // The standard form replaces the collapsible one at once, before any Run, so the new view is
  // held while its ad is still loading.
  ASSERT_NE(banner.bannerView(), collapsible);
  EXPECT_FALSE(banner.bannerView()->Collapsible());
  EXPECT_TRUE(banner.IsBannerOrigin());
  const auto standard = banner.bannerView();
  banner.LoadAdOrigin();
  EXPECT_EQ(banner.bannerView(), standard);
  Run(0.2);
  EXPECT_TRUE(banner.IsBannerLoaded());
  // 1080 pixels over 360 units is 3 pixels a unit, so a banner 54 units high takes 162 pixels.
  EXPECT_FLOAT_EQ(banner.ReturnBannerHight(), 54 * 3.0f) << "360 units wide on a 1080-pixel screen";

  AdScreen::ClickBanner();
  Run();
  EXPECT_NE(banner.bannerView(), standard) << "a click makes the banner again";
  EXPECT_FALSE(banner.bannerView()->Collapsible());
}

TEST_F(MainNetwork, ALateAnswerOfAReplacedBannerShowsNothing) {
  Set("ad_latency_ms=1000");
  StartMain();
  Run(1.2);
  BannerViewController& banner = BannerViewController::Instance();
  banner.LoadAd();
  Run(0.5);
  banner.LoadAdOrigin();  // before the collapsible one arrived
  // Counting from LoadAd, the collapsible answer is due at 1.0 and the standard one, asked for at
  // 0.5, at 1.5. This run stops at 1.1 and the next at 1.6, so each answer is seen separately.
  Run(0.6);               // the collapsible one's time has come: nothing may show
  EXPECT_FALSE(AdScreen::BannerShowing());
  Run(0.5);
  EXPECT_TRUE(AdScreen::BannerShowing());
  EXPECT_FALSE(banner.bannerView()->Collapsible());
}

TEST_F(MainNetwork, BannerWaitsForTheTermsAndTheDelay) {
  AdmobManager* admob = StartMain();
  Run(0.2);
  SaveData::Instance().isAcceptProctol = false;
  BannerViewController::Instance().LoadAd();
  admob->RequestBanner();
  Run(0.2);
  EXPECT_FALSE(admob->IsBannerLoaded());

  // isAcceptProctol stays false, so this second flag alone is enough to let a banner through.
  SaveData::Instance().isAcceptProctolForAd = true;
  admob->RequestBannerByDelayTime(1.5f);
  Run(1.2);
  // At 1.2 of the 1.5 seconds not even a view exists: the delay holds back the request itself, not
  // just the display. The next run ends at 1.7, leaving 0.2 for the load.
  EXPECT_EQ(BannerViewController::Instance().bannerView(), nullptr);
  Run(0.5);
  EXPECT_TRUE(log.Has(LogLevel::Info, "RequestBanner Now"));
  EXPECT_TRUE(admob->IsBannerLoaded());
}

}  // namespace
}  // namespace game::test
