// A defeat in a song started from the menu, as a returning player meets it: the revive offer taken
// with a rewarded ad, then a refusal; a failed ad keeps the offer until its countdown gives up. A
// returning player's game opens the menu at all only when the saved state is read before the
// results display asks whether the terms were accepted.
#include <sstream>

#include "engine/platform/Preferences.h"
#include "game/content/SaveData.h"
#include "game/core/PanelRequests.h"
#include "tests/app/game/GameFixture.h"

namespace game::test {
namespace {

class ReturningPlayer : public GameRun {
 protected:
  /// A player who accepted the terms and had today's reward, so the menu opens bare.
  void SetUp() override {
    GameRun::SetUp();
    fs::create_directories(dir_ / "data");
    ASSERT_TRUE(engine::Preferences::Open(dir_ / "data" / "prefs.sqlite3"));
    engine::Preferences::Current()->SetInt("isAcceptProctol", 1);
    engine::Preferences::Current()->SetString("rewardTime", DateTime::Now().ToText());
    engine::Preferences::Close();
  }

  /// Lines of the trace that post `event` (with or without a value).
  int Posts(std::string_view event) const {
    int n = 0;
    std::istringstream lines(trace_);
    for (std::string line; std::getline(lines, line);) {
      const auto at = line.find(event);
      n += at != std::string::npos && (at + event.size() == line.size() || line[at + event.size()] == ' ');
    }
    return n;
  }

  std::string trace_;
};

// No input: every note is missed, so the run ends in a defeat on the revive panel.
constexpr const char* kToTheSong =
    "+0 wait MainPanel\n"
    "+500 tap MainPanel/SongScroll/Viewport/Content/1002/info/btn/free\n"
    "+0 wait RevivePanel\n";

TEST_F(ReturningPlayer, ARevivedRunPlaysOnAndARefusedOneEndsOnTheResults) {
  PlayOptions o = Options(std::string(kToTheSong) +
                          "+1500 tap RevivePanel/bg/btn/freerevirebtn\n"
                          "+3000 wait RevivePanel\n"
                          "+500 tap RevivePanel/bg/btn/giveupbtn\n"
                          "+0 wait GameOverPanel\n");
  o.settings.push_back("ad_standin=reward_ok:200");
  runner_ = std::make_unique<GameRunner>(std::move(o));
  runner_->KeepTrace(&trace_);
  ASSERT_EQ(runner_->Start(), GameRunner::kQuit);
  ASSERT_TRUE(StepUntil([] { return PanelRequests::IsActive(UIType::GAMEOVER); })) << trace_.size();
  EXPECT_EQ(Posts("GameSceneEvent.Revive"), 2) << "revived once, then defeated again";
  EXPECT_EQ(Posts("GameSceneEvent.ReviveSuccess"), 1);
  EXPECT_EQ(Posts("GameSceneEvent.OverGame"), 1);
  EXPECT_EQ(ErrorsWith(""), 0);
}

TEST_F(ReturningPlayer, AFailedAdKeepsTheOfferUntilItsCountdownGivesUp) {
  PlayOptions o = Options(std::string(kToTheSong) +
                          "+500 tap RevivePanel/bg/btn/freerevirebtn\n"
                          "+0 wait GameOverPanel\n");
  o.settings.push_back("ad_standin=reward_fail");
  runner_ = std::make_unique<GameRunner>(std::move(o));
  runner_->KeepTrace(&trace_);
  ASSERT_EQ(runner_->Start(), GameRunner::kQuit);
  ASSERT_TRUE(StepUntil([] { return PanelRequests::IsActive(UIType::GAMEOVER); }));
  EXPECT_EQ(Posts("GameSceneEvent.Revive"), 1);
  EXPECT_EQ(Posts("GameSceneEvent.ReviveSuccess"), 0) << "revived without an ad";
  EXPECT_EQ(Posts("GameSceneEvent.OverGame"), 1);
}

}  // namespace
}  // namespace game::test
