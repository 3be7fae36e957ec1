// The daily reward taken with a rewarded ad of the main network, in the whole game: the ad comes on
// the network's overlay, earns its reward at the end of its countdown and answers when closed.
#include "game/services/AdScreen.h"
#include "game/services/MainAdSdk.h"
#include "tests/app/game/FlowSteps.h"

namespace game::test {
namespace {

TEST_F(Flow, TheDailyRewardByAnAdOfTheMainNetwork) {
  Prefill([](engine::Preferences& store) {
    store.SetInt("isAcceptProctol", 1);
    store.SetString("rewardTime", "2000-01-01 00:00:00");
  });
  PlayOptions o = Options(
      "+0 wait MainPanel\n+0 wait RewardPanel\n+1500 tap RewardPanel/bg/videoBtn\n+2000 tap NetworkAdOverlay/closeBtn\n");
  // The networks need a connection; every server is a closed port, so nothing else is fetched.
  const std::string closed = "http://127.0.0.1:9";
  for (const std::string& set :
       {std::string("offline=false"), "content_base=" + closed, "update_server=" + closed, "asset_server=" + closed,
        "promotion_server=" + closed, "probe_url=" + closed + "/", "time_url=" + closed + "/",
        std::string("connectivity_urls="), std::string("ad_standin=networks"), std::string("ad_latency_ms=100"),
        std::string("ad_show_seconds=1"), std::string("ad_rewarded_id=unit/reward"),
        std::string("ad_interstitial_id=")})
    o.settings.push_back(set);
  Start(std::move(o));
  ASSERT_TRUE(StepUntil([] { return !AdScreen::AdShowing(); }));
  // The close is answered on the network's thread: each frame waits for what it handed over there,
  // so the answer is on the main thread's queue by the next frame however busy the machine is.
  StepTill(
      [] {
        MainAdSdk::WaitIdle();
        return !Shown(UIType::REWARD);
      },
      120);
  EXPECT_EQ(SavedInt("coin", 0), 210);
  bool completed = false;
  for (const std::string& line : AnalyticsLines())
    completed = completed || (line.find("\"AdMobRewardAdShowComplete\"") != std::string::npos &&
                              line.find("\"UnlockSongVideo\"") != std::string::npos);
  EXPECT_TRUE(completed);
}

}  // namespace
}  // namespace game::test
