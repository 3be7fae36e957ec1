// The daily reward: a claim gives 70 coins, a successful ad 210, once a showing, and either stamps
// the day with the network date (from a time site's "Date" header) in the saved state.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "game/content/DataManager.h"
#include "game/content/NetworkTool.h"
#include "game/content/SaveData.h"
#include "game/core/EventManager.h"
#include "game/services/AdController.h"
#include "game/ui/RewardPanel.h"
#include "tests/game/content/FixedZone.h"
#include "tests/game/ui/PanelFixture.h"
#include "tests/game/ui/PanelReads.h"
#include "tests/support/HttpTestServer.h"

namespace game::test {
namespace {

class RewardPanelTest : public PanelTest {
 protected:
  RewardPanelTest() {
    server.raw().Get("/", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Date", "Tue, 05 Mar 2024 10:00:00 GMT");
      res.set_content("<html></html>", "text/html");
    });
    server.Start();
    Set("time_url=" + server.BaseUrl() + "/");
    const engine::RoutineHandle fetch = engine::Routines::Start(nullptr, NetworkTool::GetNetDateTime());
    // The date has to be in before a claim can stamp it, so the fetch runs to its end here, within
    // a limit of 600.
    driver.RunUntil([fetch] { return !engine::Routines::IsRunning(fetch); }, 600);
    SaveData::Instance().coin = 5;
    SaveData::Instance().rewardTime = "2024-03-04 08:00:00";
    // Saved as well as set, so that a test can tell an untouched stamp in the store from a new
    // one.
    DataManager::SaveGameDataToJson();
  }

  // May be called again in the middle of a test to change how the next ad answers.
  void Ads(const std::string& value) {
    Set("ad_standin=" + value);
    AdController::Instance().Init();
  }
  RewardPanel* Offer() {
    auto* panel = dynamic_cast<RewardPanel*>(manager->ShowPanel(UIType::REWARD, true));
    EXPECT_NE(panel, nullptr);
    StepSeconds(0.5);
    return panel;
  }

  // Members are built before the constructor's body runs, so the zone is in force when the date is
  // fetched.
  FixedZone zone;  // the header's 10:00 GMT is 19:00 here
  HttpTestServer server;
};

TEST_F(RewardPanelTest, AClaimGivesSeventyCoinsOnceAndStampsTheNetworkDate) {
  ASSERT_NE(Offer(), nullptr);
  EXPECT_EQ(TextAt("RewardPanel/bg/coin/txt"), "5");
  EXPECT_FALSE(ActiveAt("RewardPanel/bg/claimBtn")) << "the claim shows after two seconds";
  // With the 0.5 s of Offer this makes 2.1 s, just past the two seconds.
  StepSeconds(1.6);
  ASSERT_TRUE(ActiveAt("RewardPanel/bg/claimBtn"));
  ASSERT_TRUE(Tap("RewardPanel/bg/claimBtn"));
  EXPECT_EQ(SaveData::Instance().coin, 75);
  EXPECT_EQ(TipText(), "Get 70 coins!");
  EXPECT_EQ(TextAt("RewardPanel/bg/coin/txt"), "75") << "the balance follows DataRefresh";
  // The result of the tap is ignored, since the button may or may not still take it; what counts
  // is that the coins stay at 75.
  Tap("RewardPanel/bg/claimBtn");  // a second press while the panel closes
  StepSeconds(0.5);
  EXPECT_FALSE(Shown(UIType::REWARD));
  EXPECT_EQ(SaveData::Instance().coin, 75);
  const SaveData saved = Saved();
  EXPECT_EQ(saved.coin, 75);
  EXPECT_EQ(saved.rewardTime, "2024-03-05 19:00:00");
}

TEST_F(RewardPanelTest, TheVideoGivesTwoHundredAndTenOnlyOnSuccess) {
  Ads("reward_fail");
  ASSERT_NE(Offer(), nullptr);
  ASSERT_TRUE(Tap("RewardPanel/bg/videoBtn"));
  EXPECT_FALSE(InteractableAt("RewardPanel/bg/videoBtn"));
  StepSeconds(2.1);
  EXPECT_TRUE(InteractableAt("RewardPanel/bg/videoBtn")) << "usable again after two seconds";
  EXPECT_TRUE(Shown(UIType::REWARD));
  EXPECT_EQ(SaveData::Instance().coin, 5);
  EXPECT_EQ(Saved().rewardTime, "2024-03-04 08:00:00") << "a failed ad stamps nothing";

  // The same showing goes on: a failed ad must not use up its one reward.
  Ads("reward_ok:200");
  ASSERT_TRUE(Tap("RewardPanel/bg/videoBtn"));
  // The ad takes 200 ms: at 0.1 s nothing is paid yet, at 0.3 s the balance is 5 + 210 = 215.
  StepSeconds(0.1);
  EXPECT_EQ(SaveData::Instance().coin, 5) << "the ad is still playing";
  StepSeconds(0.2);
  EXPECT_EQ(SaveData::Instance().coin, 215);
  EXPECT_EQ(TextAt("RewardPanel/bg/reward/txt"), "+210");
  EXPECT_EQ(TextAt("RewardPanel/bg/videoBtn/txt"), "+210");
  EXPECT_EQ(TipText(), "Get 210 coins!");
  StepSeconds(0.5);
  EXPECT_FALSE(Shown(UIType::REWARD));
  EXPECT_EQ(Saved().rewardTime, "2024-03-05 19:00:00");
}

// An ad that answers after the claim gives nothing more.
TEST_F(RewardPanelTest, AnAdAnsweringAfterAClaimGivesNothing) {
  // The ad would answer 3 s after its tap. The claim comes at 1.6 s and the check at 3.6 s, when
  // the answer is due; a second payment would make 285 instead of 75.
  Ads("reward_ok:3000");
  ASSERT_NE(Offer(), nullptr);
  ASSERT_TRUE(Tap("RewardPanel/bg/videoBtn"));
  StepSeconds(1.6);
  ASSERT_TRUE(Tap("RewardPanel/bg/claimBtn"));
  StepSeconds(2.0);
  EXPECT_EQ(SaveData::Instance().coin, 75);
}

}  // namespace
}  // namespace game::test
