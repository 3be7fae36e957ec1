// The settings panel of a returning player: the tutorial replayed from it runs to its results and
// home to the menu.
#include <algorithm>

#include "game/core/GameConfig.h"
#include "game/flow/GameManager.h"
#include "tests/app/game/FlowSteps.h"

namespace game::test {
namespace {

TEST_F(Flow, TheSettingsReplayTheTutorialToItsResults) {
  Prefill([](engine::Preferences& store) {
    store.SetInt("isAcceptProctol", 1);
    store.SetInt("isRate", 1);  // no rating prompt over the results
    store.SetString("rewardTime", DateTime::Now().ToText());
  });
  Start(Options(
      "+0 wait MainPanel\n"
      "+1000 tap MainPanel/bg/settingBtn\n"
      "+0 wait SettingPanel\n"
      "+500 tap SettingPanel/bg/scroll/Viewport/itemContent/tutorial\n"
      "+0 wait GameOverPanel\n"
      "+3500 tap GameOverPanel/bg/homebtn\n"
      "+0 wait MainPanel\n",
      /*autoplay=*/true));
  // Terms accepted: no start screen, the notes come as for any song.
  ASSERT_TRUE(StepTill([] { return GameManager::IsPlay && GameConfig::LoginNote; })) << "the tutorial never ran";
  ASSERT_NE(GameManager::Instance().curSong, nullptr);
  EXPECT_EQ(GameManager::Instance().curSong->SongID, "1001");
  EXPECT_FALSE(Shown(UIType::SETTING));
  EXPECT_FALSE(Shown(UIType::PAUSE));

  ASSERT_TRUE(StepUntil([] { return Shown(UIType::MAIN) && !Shown(UIType::LOAD); }))
      << "the replay did not reach its results and the menu";
  const std::vector<std::string> events = AnalyticsLines();
  EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const std::string& line) {
    return line.find(R"("name":"song_tutorial")") != std::string::npos;
  })) << "the tutorial's end";
  EXPECT_EQ(SavedInt("isAcceptProctol"), 1);
  EXPECT_EQ(ErrorsWith(""), 0) << "an error line on the way";
}

}  // namespace
}  // namespace game::test
