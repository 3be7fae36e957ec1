#include <gtest/gtest.h>

#include <string>

#include "engine/core/HeadlessDriver.h"
#include "engine/core/Time.h"
#include "engine/platform/Settings.h"
#include "game/services/AdController.h"
#include "tests/game/services/AdFixture.h"
#include "tests/game/services/LogCapture.h"
#include "tests/support/HttpTestServer.h"

namespace game::test {
namespace {

AdController& WithStandin(const std::string& value) {
  engine::Settings::Reset();
  EXPECT_TRUE(engine::Settings::Apply("ad_standin=" + value));
  AdController::Instance().Init();
  return AdController::Instance();
}

struct ModeCase {
  const char* standin;
  bool rewardAtOnce;     // the rewarded request is answered before the call returns
  int rewardAnswers;     // answers in all after a long wait
  bool rewardSuccess;
  int interAnswers;      // interstitial answers, all of them at once
  bool interSuccess;
};

constexpr ModeCase kModes[] = {
    {"none", true, 1, false, 1, false},
    {"inter", true, 1, false, 1, true},
    {"reward_ok:300", false, 1, true, 1, false},
    {"reward_fail", true, 1, false, 1, false},
    {"silent", false, 0, false, 0, false},
};

TEST(AdController, EachStandinAnswersAsItSays) {
  for (const ModeCase& c : kModes) {
    SCOPED_TRACE(c.standin);
    engine::HeadlessDriver driver;
    AdController& ads = WithStandin(c.standin);
    Heard reward, inter;
    ads.ShowRewardAd(reward.Listener(), "UnlockSongVideo", "");
    ads.ShowInterstitialAd(inter.Listener());
    EXPECT_EQ(reward.answers, c.rewardAtOnce ? 1 : 0);
    EXPECT_EQ(inter.answers, c.interAnswers);
    EXPECT_EQ(ads.IsInterstitialLoaded(), c.interSuccess);
    EXPECT_FALSE(ads.IsAppOpenCanShow());

    driver.RunFor(10);
    EXPECT_EQ(reward.answers, c.rewardAnswers);
    EXPECT_EQ(reward.success, c.rewardSuccess);
    EXPECT_EQ(inter.answers, c.interAnswers);
    EXPECT_EQ(inter.success, c.interSuccess);
    if (reward.answers > 0) {
      EXPECT_EQ(reward.source, AdType::OurAd);
    }
  }
}

// The success answer comes on the first frame at which MS ms of game time have passed since the
// request, also while the game is paused (an ad plays on over a frozen game).
TEST(AdController, RewardOkAnswersAfterItsDelayAndNotBefore) {
  struct Case {
    int ms;
    float timeScale;
  };
  constexpr Case kCases[] = {{0, 1}, {100, 1}, {750, 1}, {2000, 0.5f}, {500, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.ms);
    engine::HeadlessDriver driver;
    driver.Step(5);
    engine::Time::SetTimeScale(c.timeScale);
    AdController& ads = WithStandin("reward_ok:" + std::to_string(c.ms));
    Heard reward;
    const double asked = engine::Time::unscaledTimeAsDouble();
    ads.ShowRewardAd(reward.Listener(), "ReviveVideo", "");
    const double delay = c.ms / 1000.0;
    while (reward.answers == 0 && engine::Time::unscaledTimeAsDouble() - asked < delay + 1) {
      driver.Step();
      if (reward.answers == 0) {
        ASSERT_LT(engine::Time::unscaledTimeAsDouble() - asked, delay + 1e-6);
      }
    }
    ASSERT_EQ(reward.answers, 1);
    EXPECT_TRUE(reward.success);
    EXPECT_GE(reward.at - asked, delay - 1e-6);
    EXPECT_LT(reward.at - asked, delay + driver.frameStep() + 1e-6);
    driver.RunFor(1);
    EXPECT_EQ(reward.answers, 1);
  }
}

TEST(AdController, AMalformedStandinIsAnErrorAndNoneIsKept) {
  for (const char* value : {"bogus", "NONE", "", "reward_ok", "reward_ok:", "reward_ok:x", "reward_ok:-5",
                            "reward_ok:5s", "inter:5"}) {
    SCOPED_TRACE(value);
    EXPECT_FALSE(AdStandin::Parse(value));
    engine::HeadlessDriver driver;
    LogCapture log;
    AdController& ads = WithStandin(value);
    EXPECT_TRUE(log.Has(engine::LogLevel::Error, "ad_standin"));
    EXPECT_TRUE(log.Has(engine::LogLevel::Error, "\"" + std::string(value) + "\""));
    EXPECT_EQ(ads.standin().mode, AdStandin::Mode::None);
    Heard reward;
    ads.ShowRewardAd(reward.Listener(), "buy_coin_70", "");
    EXPECT_EQ(reward.answers, 1);
    EXPECT_FALSE(reward.success);
  }
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// The network's probes while offline come every 10 s and fail; from the probe after the third
// failure on, each probe shows the network panel, until a probe gets through and hides it.
TEST_F(AdTest, OfflineTheNetworkPanelComesAtTheFourthProbeAndASuccessHidesIt) {
  HttpTestServer server;
  server.raw().Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
  ASSERT_TRUE(server.Start());
  Set("connectivity_urls=" + server.BaseUrl() + "/");
  AdController& ads = AdController::Instance();

  std::vector<double> failures;
  while (driver->now() < 35) {
    const int before = ads.networkFailedTimes;
    driver->Step();
    if (ads.networkFailedTimes != before) failures.push_back(driver->now());
  }
  ASSERT_EQ(failures.size(), 4u);
  for (std::size_t i = 0; i < failures.size(); ++i) EXPECT_NEAR(failures[i], 10.0 * static_cast<double>(i), 0.1) << i;
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].what, "show CheckNetPanel");
  EXPECT_NEAR(asked[0].at, 30, 0.1);
  EXPECT_EQ(ads.deltaNetworkCheckTime, 10);

  Set("offline=false");
  ASSERT_TRUE(driver->RunUntil([&] { return ads.networkFailedTimes == 0; }, 60 * 20));
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[1].what, "show CheckNetPanel");  // the fifth probe starts with the panel still wanted
  EXPECT_NEAR(asked[1].at, 40, 0.1);
  EXPECT_EQ(asked[2].what, "hide CheckNetPanel");
  EXPECT_EQ(ads.deltaNetworkCheckTime, 60);
  driver->RunFor(50);
  EXPECT_EQ(asked.size(), 3u);  // connected: the next probe comes 60 s later and changes nothing
}

// A fixed stand-in answers alone: nothing probes the connection and no network is asked.
TEST_F(AdTest, AStandinNeitherProbesNorLogsAdEvents) {
  Set("ad_standin=none");
  AdController& ads = AdController::Instance();
  Heard reward;
  ads.ShowRewardAd(reward.Listener(), "ReviveVideo", "");
  driver->RunFor(45);
  EXPECT_EQ(ads.networkFailedTimes, 0);
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(reward.answers, 1);
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// Without either network a rewarded request goes to the game's own ads: a video watched to its end
// rewards, one given up does not, and with the day's own videos used up the answer is failure at
// once with the tip. Each event carries the placement, and the second label when there is one.
TEST_F(AdTest, WithoutNetworksARewardedRequestFallsToTheOwnAds) {
  enum class Own { Watched, GivenUp, UsedUp };
  struct Case {
    const char* msg;
    const char* msg2;
    Own own;
    bool success;
    const char* event;
    nlohmann::json params;
  };
  const Case cases[] = {
      {"ReviveVideo", "", Own::Watched, true, "OurAdsRewardAdShowComplete", {{"ReviveVideo", "default"}}},
      {"UnlockSkin0", "3", Own::GivenUp, false, "OurAdsRewardAdShowFail", {{"UnlockSkin0", "3"}}},
      {"buy_coin_70", "", Own::UsedUp, false, "OurAdsRewardAdShowFail", {{"buy_coin_70", "default"}}},
  };
  OurAdsManager::SetClock([] { return std::chrono::system_clock::from_time_t(1798200000); });
  AdController& ads = AdController::Instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msg);
    OurAdsManager* own = OurAdsManager::Instance();
    own->dailyWatchCount = c.own == Own::UsedUp ? 3 : 0;
    own->lastDailyWatchOurAdsTime = c.own == Own::UsedUp ? std::to_string(own->GetCurrentTime()) : "0";
    const std::size_t before = Events().size();
    asked.clear();
    Heard reward;
    ads.ShowRewardAd(reward.Listener(), c.msg, c.msg2);
    if (c.own != Own::UsedUp) {
      EXPECT_EQ(reward.answers, 0);
      ASSERT_TRUE(CloseOwnAd(c.own == Own::Watched));
    }
    EXPECT_EQ(reward.answers, 1);
    EXPECT_EQ(reward.success, c.success);
    EXPECT_EQ(reward.source, AdType::OurAd);
    EXPECT_EQ(!asked.empty() && asked.back().what == "tip The AD is loading!", c.own == Own::UsedUp);
    const auto events = Events();
    ASSERT_EQ(events.size(), before + 2);
    EXPECT_EQ(events[before].first, "VidraAd RewardAd Show Fail");
    EXPECT_EQ(events[before + 1].first, c.event);
    for (std::size_t i = before; i < events.size(); ++i) EXPECT_EQ(events[i].second, c.params);
  }
}

// Without either network an interstitial is the game's own: it answers success when closed, and
// failure at once, without a tip, once the day's own interstitials are used up.
TEST_F(AdTest, WithoutNetworksAnInterstitialIsTheOwnOne) {
  OurAdsManager::SetClock([] { return std::chrono::system_clock::from_time_t(1798200000); });
  AdController& ads = AdController::Instance();
  EXPECT_FALSE(ads.IsInterstitialLoaded());
  Heard inter;
  ads.ShowInterstitialAd(inter.Listener());
  EXPECT_EQ(inter.answers, 0);
  ASSERT_EQ(ownAdsShown, std::vector<OurAdType>{OurAdType::INTER});
  ASSERT_TRUE(CloseOwnAd(true));
  EXPECT_EQ(inter.answers, 1);
  EXPECT_TRUE(inter.success);

  OurAdsManager* own = OurAdsManager::Instance();
  own->dailyInterstitialCount = 3;
  Heard refused;
  ads.ShowInterstitialAd(refused.Listener());
  EXPECT_EQ(refused.answers, 1);
  EXPECT_FALSE(refused.success);
  EXPECT_EQ(refused.source, AdType::OurAd);
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(Events().empty());
}

}  // namespace
}  // namespace game::test
