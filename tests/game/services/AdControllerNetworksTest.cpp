// The facade on the two networks' stand-ins and the own ads: which source serves each request, what
// it answers and when, and the analytics events it leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/services/AdController.h"
#include "game/core/EventManager.h"
#include "game/services/AdScreen.h"
#include "game/services/AdmobManager.h"
#include "game/services/BannerViewController.h"
#include "game/services/OurAdsManager.h"
#include "game/services/VidraAdManager.h"
#include "tests/game/services/AdFixture.h"

namespace game::test {
namespace {

// How the viewer treats the ad the request put on screen.
enum class View { Watched, ClosedEarly, None };

// A rewarded request takes the first source that has an ad: the main network's interstitial, its
// rewarded ad, then the video network (the reward only for a completed view; a skipped one gives no
// answer), then the own ads. The main network's answer reaches the caller on the main thread.
TEST_F(AdTest, ARewardedRequestTakesTheFirstSourceWithAnAd) {
  struct Case {
    const char* name;
    std::vector<const char*> settings;
    std::optional<AdScreen::Kind> shown;  // the network ad put on screen
    View view;
    int answers;
    bool success;
    AdType source;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"main interstitial", {}, AdScreen::Kind::Interstitial, View::Watched, 1, true, AdType::Admob,
       {"AdMobInterRewardAdShowComplete"}},
      {"main rewarded, watched", {"ad_interstitial_id="}, AdScreen::Kind::Rewarded, View::Watched, 1, true,
       AdType::Admob, {"AdMobRewardAdShowComplete"}},
      {"main rewarded, closed early", {"ad_interstitial_id="}, AdScreen::Kind::Rewarded, View::ClosedEarly, 1, false,
       AdType::Admob, {}},
      {"video, completed", {"ad_interstitial_id=", "ad_rewarded_id="}, AdScreen::Kind::VideoRewarded, View::Watched, 1,
       true, AdType::VidraAd, {"AdMobRewardAdShowFail", "VidraAdRewardAdShowComplete"}},
      {"video, skipped", {"ad_interstitial_id=", "ad_rewarded_id="}, AdScreen::Kind::VideoRewarded, View::ClosedEarly,
       0, false, AdType::Admob, {"AdMobRewardAdShowFail"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    StartServices(c.settings);
    Run(1);
    Heard reward;
    AdController::Instance().ShowRewardAd(reward.Listener(), "ReviveVideo", "");
    Run();
    ASSERT_TRUE(AdScreen::AdShowing());
    EXPECT_EQ(AdScreen::ShownKind(), *c.shown);
    EXPECT_EQ(reward.answers, 0);  // nothing before the ad closes
    AdScreen::Advance(c.view == View::Watched ? 2.0f : 0.5f);
    AdScreen::CloseAd();
    Run();
    EXPECT_EQ(reward.answers, c.answers);
    if (c.answers > 0) {
      EXPECT_EQ(reward.success, c.success);
      EXPECT_EQ(reward.source, c.source);
      EXPECT_TRUE(reward.onMainThread);
    }
    EXPECT_EQ(EventNames(), c.events);
    for (const auto& [name, params] : Events()) EXPECT_EQ(params, nlohmann::json({{"ReviveVideo", "default"}})) << name;
    EXPECT_TRUE(ownAdsShown.empty());
  }
}

// Nothing from either network and the day's own videos used up: failure at once with the tip. The
// video network is asked again, which only starts a new load.
TEST_F(AdTest, NothingAnywhereAndTheOwnLimitReachedFailsAtOnceWithTheTip) {
  StartServices({"ad_fail_rate=1"});
  Run(1);
  OurAdsManager::SetClock([] { return std::chrono::system_clock::from_time_t(1798200000); });
  OurAdsManager* own = OurAdsManager::Instance();
  own->dailyWatchCount = 3;
  own->lastDailyWatchOurAdsTime = std::to_string(own->GetCurrentTime());
  Heard reward;
  AdController::Instance().ShowRewardAd(reward.Listener(), "UnlockSongVideo", "");
  EXPECT_EQ(reward.answers, 1);
  EXPECT_FALSE(reward.success);
  EXPECT_EQ(reward.source, AdType::OurAd);
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().what, "tip The AD is loading!");
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"OurAdsRewardAdShowFail", "AdMobRewardAdShowFail"}));
  EXPECT_TRUE(VidraAdManager::Instance()->isCachingReward);
  Run(1);
  EXPECT_FALSE(AdScreen::AdShowing());
  EXPECT_EQ(reward.answers, 1);
}

// A request made while the networks are still loading (a slow answer) goes to the own ads; once
// the loads are in, the next request is the main network's.
TEST_F(AdTest, ARequestBeforeTheLoadsAnswerGoesToTheOwnAds) {
  StartServices({"ad_latency_ms=3000"});
  Run(0.5);
  Heard early;
  AdController::Instance().ShowRewardAd(early.Listener(), "buy_coin_70", "");
  EXPECT_EQ(ownAdsShown, std::vector<OurAdType>{OurAdType::VIDEO});
  EXPECT_EQ(EventNames(), std::vector<std::string>{"VidraAd RewardAd Show Fail"});
  ASSERT_TRUE(CloseOwnAd(true));
  EXPECT_EQ(early.answers, 1);
  EXPECT_TRUE(early.success);
  EXPECT_EQ(early.source, AdType::OurAd);

  Run(4);
  Heard late;
  AdController::Instance().ShowRewardAd(late.Listener(), "buy_coin_70", "");
  Run();
  ASSERT_TRUE(AdScreen::AdShowing());
  EXPECT_EQ(AdScreen::ShownKind(), AdScreen::Kind::Interstitial);
}

// An interstitial request: the main network's answers success at once (before the ad closes), the
// video network's too with its event, and with neither the own interstitial answers when closed.
TEST_F(AdTest, AnInterstitialRequestAnswersAtOnceForTheNetworks) {
  struct Case {
    const char* name;
    std::vector<const char*> settings;
    std::optional<AdScreen::Kind> shown;
    AdType source;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"main", {}, AdScreen::Kind::Interstitial, AdType::Admob, {}},
      {"video", {"ad_interstitial_id="}, AdScreen::Kind::VideoInterstitial, AdType::VidraAd, {"_ShowInterstitialAdShow"}},
      {"own", {"ad_fail_rate=1"}, std::nullopt, AdType::OurAd, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    StartServices(c.settings);
    Run(1);
    AdController& ads = AdController::Instance();
    EXPECT_EQ(ads.IsInterstitialLoaded(), c.shown.has_value());
    Heard inter;
    ads.ShowInterstitialAd(inter.Listener());
    if (c.shown) {
      EXPECT_EQ(inter.answers, 1);
      ASSERT_TRUE(AdScreen::AdShowing());
      EXPECT_EQ(AdScreen::ShownKind(), *c.shown);
    } else {
      EXPECT_EQ(inter.answers, 0);
      EXPECT_EQ(ownAdsShown, std::vector<OurAdType>{OurAdType::INTER});
      ASSERT_TRUE(CloseOwnAd(true));
    }
    EXPECT_EQ(inter.answers, 1);
    EXPECT_TRUE(inter.success);
    EXPECT_EQ(inter.source, c.source);
    EXPECT_EQ(EventNames(), c.events);
  }
}

// Without a connection but with an interstitial ready the network panel stays away.
TEST_F(AdTest, AReadyInterstitialKeepsTheNetworkPanelAway) {
  StartServices();
  Run(1);
  ASSERT_TRUE(AdController::Instance().IsInterstitialLoaded());
  Run(45);
  EXPECT_GE(AdController::Instance().networkFailedTimes, 4);
  EXPECT_TRUE(asked.empty());
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// The root adds the facade and both networks in this order; a game's start loads the standard
// banner and its end the collapsible one.
TEST_F(AdTest, TheRootAddsTheServicesInOrderAndTheBannerFollowsTheGame) {
  StartServices();
  Run(1);
  engine::GameObject* root = SDKManager::_rootObj.Get();
  ASSERT_NE(root, nullptr);
  EXPECT_NE(dynamic_cast<SDKManager*>(root->GetComponentAt(0)), nullptr);
  EXPECT_EQ(root->GetComponentAt(1), &AdController::Instance());
  EXPECT_EQ(root->GetComponentAt(2), AdmobManager::Instance());
  EXPECT_EQ(root->GetComponentAt(3), VidraAdManager::Instance());

  EventManager<GameEventForAds>::PostNotification(GameEventForAds::OnEnterGame, nullptr);
  Run();
  EXPECT_TRUE(BannerViewController::Instance().IsBannerOrigin());
  EventManager<GameEventForAds>::PostNotification(GameEventForAds::OnGameFinished, nullptr);
  Run();
  EXPECT_FALSE(BannerViewController::Instance().IsBannerOrigin());
  EXPECT_NE(BannerViewController::Instance().bannerView(), nullptr);
}

}  // namespace
}  // namespace game::test
