// The game's own loop: what stops it before it starts, and a headless game that stands still.
#include "tests/app/game/GameFixture.h"

namespace game::test {
namespace {

TEST_F(GameRun, AScriptItCannotUseStopsTheGameBeforeItStarts) {
  for (const char* script : {"+0 wait Menu\n", "+x tap MainPanel\n"}) {
    GameRunner runner(Options(script));
    EXPECT_EQ(runner.Start(), GameRunner::kWrongArguments) << script;
  }
}

// A wait for a panel that never shows would hold the game for ever: after the stall time of frame
// time it ends, naming the panel. A few frames a second keep that cheap.
TEST_F(GameRun, AWaitForAPanelThatNeverShowsEndsTheHeadlessGame) {
  PlayOptions o = Options("+0 wait RewardPanel\n");
  o.fps = 4;
  Start(std::move(o));
  EXPECT_EQ(runner_->Run(), GameRunner::kWrongArguments);
  EXPECT_EQ(ErrorsWith("the game stands still (waiting for the panel RewardPanel to show?)"), 1);
}

}  // namespace
}  // namespace game::test
