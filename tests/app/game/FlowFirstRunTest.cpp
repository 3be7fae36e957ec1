// The daily reward: offered on the menu of a first start once its tutorial is over, and to a
// returning player whose last reward was on another day; taken by the claim or by a rewarded ad.
#include "tests/app/game/FlowSteps.h"

namespace game::test {
namespace {

TEST_F(Flow, AFirstRunEndsOnTheMenuWithTheDailyRewardOffered) {
  Start(Options(
      "+0 wait ProtocolPanel\n"
      "+500 tap ProtocolPanel/bg/AcceptBtn\n"
      "+0 wait GameOverPanel\n"
      "+4000 tap GameOverPanel/bg/homebtn\n"
      "+0 wait MainPanel\n"
      "+0 wait RewardPanel\n",
      /*autoplay=*/true));
  ASSERT_TRUE(StepUntil());
  EXPECT_TRUE(Shown(UIType::MAIN));
  EXPECT_FALSE(Shown(UIType::GAMEOVER));
  // Never rewarded yet: the offer stands until it is taken.
  EXPECT_EQ(SavedString("rewardTime"), DateTime::Min().ToText());
  EXPECT_EQ(SavedInt("coin"), 0);
}

struct RewardCase {
  const char* name;
  const char* button;
  const char* standIn;
  int coins;  ///< 0: nothing given, the offer stays
};
class FlowDailyReward : public Flow, public testing::WithParamInterface<RewardCase> {};

TEST_P(FlowDailyReward, TakesItsCoinsOnceAndKeepsTheDay) {
  const RewardCase c = GetParam();
  Prefill([](engine::Preferences& store) {
    store.SetInt("isAcceptProctol", 1);
    store.SetString("rewardTime", "2000-01-01 00:00:00");
  });
  PlayOptions o = Options("+0 wait MainPanel\n+0 wait RewardPanel\n+1500 tap RewardPanel/" + std::string(c.button) +
                          "\n+1500 tap RewardPanel/" + c.button + "\n");
  o.settings.push_back(std::string("ad_standin=") + c.standIn);
  Start(std::move(o));
  ASSERT_TRUE(StepUntil());
  // The second tap comes after the first one's answer (an ad's within half a second).
  StepTill([] { return !Shown(UIType::REWARD); }, 60);
  EXPECT_EQ(SavedInt("coin", 0), c.coins);
  EXPECT_EQ(Shown(UIType::REWARD), c.coins == 0);
  const std::string today = DateTime::Now().ToText().substr(0, 10);
  if (c.coins) EXPECT_EQ(SavedString("rewardTime").substr(0, 10), today);
  else EXPECT_EQ(SavedString("rewardTime"), "2000-01-01 00:00:00");
}
INSTANTIATE_TEST_SUITE_P(ClaimOrAd, FlowDailyReward,
                         testing::Values(RewardCase{"claim", "bg/claimBtn", "none", 70},
                                         RewardCase{"ad", "bg/videoBtn", "reward_ok:300", 210},
                                         RewardCase{"failedAd", "bg/videoBtn", "reward_fail", 0}),
                         [](const testing::TestParamInfo<RewardCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace game::test
