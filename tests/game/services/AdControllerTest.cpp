#include <gtest/gtest.h>

#include <string>

#include "engine/core/HeadlessDriver.h"
#include "engine/core/Time.h"
#include "engine/platform/Settings.h"
#include "game/services/AdController.h"
#include "tests/game/services/LogCapture.h"

namespace game::test {
namespace {

// What one request has heard back so far.
struct Heard {
  int answers = 0;
  bool success = false;
  AdType source = AdType::Admob;
  double at = -1;  // unscaled game time of the last answer

  AdController::AdAnswer Listener() {
    return [this](bool ok, AdType from) {
      ++answers;
      success = ok;
      source = from;
      at = engine::Time::unscaledTimeAsDouble();
    };
  }
};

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
