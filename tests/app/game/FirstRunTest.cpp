// A first run on a fresh data directory, as a new player makes it: the terms, the tutorial, its
// results and home to the menu; the terms and the tutorial's record are saved on the way.
#include <algorithm>

#include "engine/platform/Preferences.h"
#include "game/content/SaveData.h"
#include "game/core/PanelRequests.h"
#include "tests/app/game/GameFixture.h"

namespace game::test {
namespace {

TEST_F(GameRun, AFirstRunGoesThroughTheTermsAndTheTutorialToTheMenu) {
  Start(Options(
      "+0 wait ProtocolPanel\n"
      "+500 tap ProtocolPanel/bg/AcceptBtn\n"
      "+0 wait GameOverPanel\n"
      "+3500 tap GameOverPanel/bg/homebtn\n"
      "+0 wait MainPanel\n",
      /*autoplay=*/true));
  // Accepting the terms saves nothing yet: the finished tutorial does.
  for (int i = 0; i < 3000 && !PanelRequests::IsActive(UIType::PAUSE); ++i) runner_->Step();
  ASSERT_TRUE(PanelRequests::IsActive(UIType::PAUSE)) << "no tutorial start screen";
  EXPECT_FALSE(SaveData::Instance().isAcceptProctol);

  ASSERT_TRUE(StepUntil([] { return PanelRequests::IsActive(UIType::MAIN) && !PanelRequests::IsActive(UIType::LOAD); }))
      << "the script stopped before the menu";
  EXPECT_FALSE(PanelRequests::IsActive(UIType::GAMEOVER));

  // The store holds what the results saved: the terms accepted by the finished tutorial.
  engine::Preferences* store = engine::Preferences::Current();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("isAcceptProctol", 0), 1);
  // The tutorial's end went to the analytics file.
  const std::vector<std::string> events = AnalyticsLines();
  EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const std::string& line) {
    return line.find(R"("name":"song_tutorial")") != std::string::npos;
  })) << events.size() << " analytics lines";
  EXPECT_EQ(ErrorsWith(""), 0) << "an error line on the way";
}

}  // namespace
}  // namespace game::test
