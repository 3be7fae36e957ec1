// A returning player in the menu: a song bought with coins, coins kept in a legacy save file carried
// into the store, and the back key on the menu's panels.
#include "tests/app/game/FlowSteps.h"

namespace game::test {
namespace {

// In the song list, 1012 costs 150 coins and shows in the first view.
constexpr const char* kCoinSong = "1012";
constexpr int kCoinPrice = 150;

// One game start per case: a start-up in a process that ran a game before is not what a player meets.
struct Purchase {
  int coins;
  bool buys;
};
class FlowPurchase : public Flow, public testing::WithParamInterface<Purchase> {};

TEST_P(FlowPurchase, BuyingASongTakesTheWholePriceOrNothing) {
  const Purchase c = GetParam();
  PrefillReturningPlayer(c.coins);
  // The list slides in for a few seconds after the menu shows: the tap waits for it.
  Start(Options("+0 wait MainPanel\n+4000 tap " + SongEntry(kCoinSong, "info/btn/coin") + "\n"));
  ASSERT_TRUE(StepUntil());
  std::string tip;
  StepTill([&] { return !(tip = Tip()).empty() || SavedUnlocked(kCoinSong); }, 120);
  EXPECT_EQ(SavedUnlocked(kCoinSong), c.buys);
  EXPECT_EQ(SavedInt("coin"), c.buys ? 0 : c.coins);
  EXPECT_EQ(tip, c.buys ? "" : "Lack of coins!");
  EXPECT_EQ(ActiveAt(SongEntry(kCoinSong, "info/btn/coin")), !c.buys);
  EXPECT_EQ(ErrorsWith(""), 0);
}
INSTANTIATE_TEST_SUITE_P(TooFewOrExactlyEnough, FlowPurchase,
                         testing::Values(Purchase{kCoinPrice - 1, false}, Purchase{kCoinPrice, true}));

TEST_F(Flow, CoinsOfALegacySaveFileShowInTheMenuAndMoveIntoTheStore) {
  PrefillReturningPlayer(0);
  fs::create_directories(DataDir() / "SavaData");
  std::ofstream(DataDir() / "SavaData/data.json", std::ios::binary)
      << LegacySaveFile(R"({"coin": 345, "isAcceptProctol": true, "rewardTime": ")" + DateTime::Now().ToText() + "\"}");
  Start(Options("+0 wait MainPanel\n+500 wait MainPanel\n"));
  ASSERT_TRUE(StepUntil());
  EXPECT_EQ(SavedInt("coin"), 345);
  EXPECT_EQ(TextAt("MainPanel/bg/coin/txt"), "345");
  EXPECT_FALSE(fs::exists(DataDir() / "SavaData/data.json"));
}

// Each panel the menu opens closes on the back key; on the bare menu the back key asks to leave.
TEST_F(Flow, TheBackKeyClosesEachPanelOfTheMenu) {
  struct Case {
    const char* button;
    UIType panel;
  };
  const Case cases[] = {{"bg/settingBtn", UIType::SETTING},   {"bg/skinBtn", UIType::SKIN},
                        {"bg/moreGameBtn", UIType::MOREGAME}, {"bg/coinShopBtn", UIType::COINSHOP},
                        {"bg/hpShopBtn", UIType::HPSHOP}};
  PrefillReturningPlayer(0);
  std::string script = "+0 wait MainPanel\n";
  for (const Case& c : cases) {
    const std::string name(UInames[static_cast<std::size_t>(c.panel)]);
    script += "+1000 tap MainPanel/" + std::string(c.button) + "\n+0 wait " + name + "\n+500 key Escape\n";
  }
  script += "+1000 key Escape\n+0 wait RatePanel\n+500 key Escape\n";
  Start(Options(script));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    ASSERT_TRUE(StepTill([&] { return Shown(c.panel); }));
    EXPECT_TRUE(StepTill([&] { return !Shown(c.panel); }, 90)) << "still shown after the back key";
  }
  ASSERT_TRUE(StepTill([] { return Shown(UIType::RATE); })) << "the back key on the menu did not ask to leave";
  EXPECT_TRUE(StepTill([] { return !Shown(UIType::RATE); }, 90));
  EXPECT_TRUE(Shown(UIType::MAIN));
}

}  // namespace
}  // namespace game::test
