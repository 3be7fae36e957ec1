// What note play has the stage do when an opponent's note plays, through the hooks the stage
// installs: the lane mask of a masked stage, and which of two opponents' machines runs.
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game/core/StageHooks.h"
#include "game/play/AnimationRequests.h"
#include "tests/game/play/NoteFixture.h"

namespace game::testing {
namespace {

// Every hook call, as "mask 2", "machines 1 0", "idle ot1".
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

class StageHooksTest : public NoteScene {
 protected:
  void SetUp() override {
    NoteScene::SetUp();
    saved_ = {StageHooks::ShowLaneMask, StageHooks::SetOpponentMachines, StageHooks::IdleOpponent};
    Calls().clear();
    StageHooks::ShowLaneMask = [](int lane) { Calls().push_back("mask " + std::to_string(lane)); };
    StageHooks::SetOpponentMachines = [](bool first, bool second) {
      Calls().push_back("machines " + std::to_string(first) + " " + std::to_string(second));
    };
    StageHooks::IdleOpponent = [](bool second) { Calls().push_back(second ? "idle ot1" : "idle ot"); };
  }
  void TearDown() override {
    std::tie(StageHooks::ShowLaneMask, StageHooks::SetOpponentMachines, StageHooks::IdleOpponent) = saved_;
    NoteScene::TearDown();
  }

  /// Plays the chart through the opponent's window of its last note.
  void PlayThrough(std::vector<NoteData> notes) {
    const float last = notes.back().Note_Reach;
    Chart(std::move(notes));
    Frames(0, last + 50);
  }

  static NoteData Opponent(float reach, int lane, bool alt = false, bool together = false) {
    NoteData n = Tap(reach, lane, false);
    n.Note_Altanmi = alt;
    n.Note_Altanmi_Togethe = together;
    return n;
  }

  std::tuple<void (*)(int), void (*)(bool, bool), void (*)(bool)> saved_;
};

TEST_F(StageHooksTest, AMaskedStageShowsTheLaneOfEachOpponentNoteAsItPlays) {
  RunState::isbgmask = true;
  PlayThrough({Opponent(3000, 2), Tap(3500, 1), Opponent(4000, 0)});
  EXPECT_EQ(Calls(), (std::vector<std::string>{"mask 2", "mask 0"})) << "the player's note shows nothing";
}

TEST_F(StageHooksTest, AStageWithoutAMaskShowsNone) {
  RunState::isbgmask = false;
  PlayThrough({Opponent(3000, 2)});
  EXPECT_TRUE(Calls().empty());
}

struct TurnCase {
  const char* name;
  const char* song;
  bool alt, together;
  std::vector<std::string> calls;
  int secondPose;  // the second opponent's pose request afterwards
};

class TwoOpponents : public StageHooksTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(TwoOpponents, TakeTurnsByPoseOrByNote) {
  const TurnCase& c = GetParam();
  RunState::curSong->SongID = c.song;
  PlayThrough({Opponent(3000, 3, c.alt, c.together)});
  EXPECT_EQ(Calls(), c.calls);
  EXPECT_EQ(Rival_Anmition1::Other_AnmiType1, c.secondPose);
}
INSTANTIATE_TEST_SUITE_P(
    Table, TwoOpponents,
    ::testing::Values(
        // by pose: the singer's machine runs and the other opponent idles
        TurnCase{"ByPoseFirst", "1169", false, false, {"idle ot1", "machines 1 0"}, -1},
        TurnCase{"ByPoseSecond", "1170", true, false, {"idle ot", "machines 0 1"}, 3},
        // by note: the note's flag picks the machine; a note sung together runs both
        TurnCase{"ByNoteFirst", "1192", false, false, {"machines 1 0"}, -1},
        TurnCase{"ByNoteSecond", "1194", true, false, {"machines 0 1"}, -1},
        TurnCase{"ByNoteTogether", "1192", true, true, {"machines 1 1"}, -1},
        TurnCase{"OneOpponent", "1002", true, false, {}, -1}),
    [](const ::testing::TestParamInfo<TurnCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace game::testing
