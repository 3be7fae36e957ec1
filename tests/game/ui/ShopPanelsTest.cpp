// The coin and health shops: rewarded ads pay only when completed, a pressed video button rests two
// seconds, and what the shops give is in the store the next start reads.
#include <gtest/gtest.h>

#include <string>

#include "game/content/DataManager.h"
#include "game/content/SaveData.h"
#include "game/services/AdController.h"
#include "tests/game/ui/PanelFixture.h"
#include "tests/game/ui/PanelReads.h"

namespace game::test {
namespace {

// Each test drives a shop through hierarchy paths and simulated seconds, then compares three views
// of one value: the label on screen, the live SaveData, and the stored copy that Saved() returns.
class ShopPanelsTest : public PanelTest {
 protected:
  // Chooses how the next rewarded ads end. The setting has to be in place before Init() runs, and
  // a test may call this with a shop already open to change the outcome between two presses.
  void Ads(const std::string& value) {
    Set("ad_standin=" + value);
    AdController::Instance().Init();
  }
  void Open(UIType type) {
    ASSERT_NE(manager->ShowPanel(type, true), nullptr);
    // Half a second lets the opening animation finish before a test reads or taps the panel.
    StepSeconds(0.5);
  }
};

TEST_F(ShopPanelsTest, TheCoinShopGivesSeventyCoinsForEachCompletedAdOnly) {
  SaveData::Instance().coin = 12;
  Open(UIType::COINSHOP);
  EXPECT_EQ(TextAt("CoinShopPanel/bg/coin/txt"), "12");

  Ads("reward_fail");
  ASSERT_TRUE(Tap("CoinShopPanel/bg/item/videoBtn"));
  EXPECT_FALSE(InteractableAt("CoinShopPanel/bg/item/videoBtn"));
  // The two waits bracket the rest period: 1.8 s after the press the button is still disabled, and
  // 1.8 + 0.3 = 2.1 s after it the button is back.
  StepSeconds(1.8);
  EXPECT_FALSE(InteractableAt("CoinShopPanel/bg/item/videoBtn"));
  StepSeconds(0.3);
  EXPECT_TRUE(InteractableAt("CoinShopPanel/bg/item/videoBtn")) << "usable again after two seconds";
  EXPECT_EQ(SaveData::Instance().coin, 12);
  EXPECT_EQ(TipText(), "");

  Ads("reward_ok:200");
  for (int ad = 1; ad <= 2; ++ad) {
    ASSERT_TRUE(Tap("CoinShopPanel/bg/item/videoBtn"));
    // Longer than the 200 ms the ad plays, so the reward has arrived: 82 coins after the first ad,
    // 152 after the second.
    StepSeconds(0.3);
    EXPECT_EQ(SaveData::Instance().coin, 12 + 70 * ad);
    EXPECT_EQ(TextAt("CoinShopPanel/bg/coin/txt"), std::to_string(12 + 70 * ad)) << "the balance follows DataRefresh";
    EXPECT_EQ(Saved().coin, 12 + 70 * ad) << "saved with the reward";
    EXPECT_EQ(TipText(), "Get 70 coins!");
    // Together with the 0.3 s above this makes 2.3 s since the press; a shorter wait would leave
    // the button disabled for the next round's tap.
    StepSeconds(2);
  }
}

TEST_F(ShopPanelsTest, BothShopsSaveWhenTheyClose) {
  for (UIType shop : {UIType::COINSHOP, UIType::HPSHOP}) {
    SCOPED_TRACE(UIName(shop));
    Open(shop);
    // The coins are changed without a save, so the stored value can only match if closing the shop
    // writes it.
    SaveData::Instance().coin += 5;  // changed elsewhere while the shop is up
    ASSERT_TRUE(Tap(std::string(UIName(shop)) + "/bg/closeBtn"));
    StepSeconds(0.5);
    EXPECT_FALSE(Shown(shop));
    EXPECT_EQ(Saved().coin, SaveData::Instance().coin);
  }
}

TEST_F(ShopPanelsTest, TheFifthHealthAdAddsAHealthPointAndUsesTheItemUp) {
  SaveData::Instance().Hp_Video = 3;
  DataManager::SaveGameDataToJson();
  Open(UIType::HPSHOP);
  EXPECT_EQ(TextAt("HpShopPanel/bg/item/videotext"), "3/5");
  EXPECT_EQ(TextAt("HpShopPanel/bg/hp/txt"), "3");
  EXPECT_TRUE(ActiveAt("HpShopPanel/bg/item/neverbuy"));
  EXPECT_FALSE(ActiveAt("HpShopPanel/bg/item/overbuy"));

  Ads("reward_fail");
  ASSERT_TRUE(Tap("HpShopPanel/bg/item/neverbuy/videoBtn"));
  StepSeconds(2.1);
  EXPECT_EQ(SaveData::Instance().Hp_Video, 3) << "a failed ad counts nothing";

  Ads("reward_ok:100");
  const struct {
    // The fourth ad moves only the counter and leaves health at 3. The fifth raises health to 4
    // and swaps the neverbuy part for the overbuy part.
    int watched, health;
    bool usedUp;
  } steps[] = {{4, 3, false}, {5, 4, true}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.watched);
    ASSERT_TRUE(Tap("HpShopPanel/bg/item/neverbuy/videoBtn"));
    StepSeconds(0.2);
    EXPECT_EQ(TextAt("HpShopPanel/bg/item/videotext"), std::to_string(step.watched) + "/5");
    EXPECT_EQ(TextAt("HpShopPanel/bg/hp/txt"), std::to_string(step.health));
    EXPECT_EQ(ActiveAt("HpShopPanel/bg/item/overbuy"), step.usedUp);
    EXPECT_EQ(ActiveAt("HpShopPanel/bg/item/neverbuy"), !step.usedUp);
    const SaveData saved = Saved();
    EXPECT_EQ(saved.Hp_Video, step.watched);
    EXPECT_EQ(saved.Sumhp, step.health);
    StepSeconds(2);
  }
  // Shown again later, the item keeps its used-up look.
  manager->HidePanel(UIType::HPSHOP, false);
  Open(UIType::HPSHOP);
  EXPECT_TRUE(ActiveAt("HpShopPanel/bg/item/overbuy"));
  EXPECT_FALSE(ActiveAt("HpShopPanel/bg/item/neverbuy"));
}

// Two ads in flight at four watched: the first completes the item, the second counts 6/5 and adds
// no second health point.
TEST_F(ShopPanelsTest, AnAdCompletedAfterTheFifthAddsNothing) {
  SaveData::Instance().Hp_Video = 4;
  Open(UIType::HPSHOP);
  Ads("reward_ok:3000");
  ASSERT_TRUE(Tap("HpShopPanel/bg/item/neverbuy/videoBtn"));
  // The button rests two seconds but the ad plays three, which is what makes a second press
  // possible while the first ad is running. The ads end at 3.0 s and 5.1 s, and the checks below
  // run at 3.3 s and 5.4 s.
  StepSeconds(2.1);
  ASSERT_TRUE(Tap("HpShopPanel/bg/item/neverbuy/videoBtn"));
  StepSeconds(1.2);
  EXPECT_EQ(TextAt("HpShopPanel/bg/item/videotext"), "5/5");
  EXPECT_EQ(SaveData::Instance().Sumhp, 4);
  StepSeconds(2.1);
  EXPECT_EQ(TextAt("HpShopPanel/bg/item/videotext"), "6/5");
  EXPECT_EQ(SaveData::Instance().Sumhp, 4);
  EXPECT_TRUE(ActiveAt("HpShopPanel/bg/item/overbuy"));
  EXPECT_EQ(Saved().Hp_Video, 6);
}

}  // namespace
}  // namespace game::test
