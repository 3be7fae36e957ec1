// The opponent machines: poses held until idle is asked for, the alternative layer, the stage that
// ignores idle requests, the intro of the final stage, the show pose that stays, no step without a
// controller, and the enable step when note play switches a machine back on.
#include <gtest/gtest.h>

#include <vector>

#include "game/core/EventManager.h"
#include "game/play/AnimationRequests.h"
#include "game/play/NoteObj.h"
#include "game/stage/RivalFSM.h"
#include "game/stage/RivalFSM1.h"
#include "tests/game/stage/StageFixture.h"

namespace game {
namespace {

using stagetest::StageTest;

// Drives the opponent machines through the static request values that note play shares with them.
// A test writes a number, steps the driver, then compares the machine's current state with the
// entry its own table holds for the expected type, often along with the state the animator plays.
// A request stays in place until something overwrites it, so it counts again on each later frame.
// Enabling a machine writes the idle request 4, which is why tests set their own request only
// after the machine exists.
class OpponentTest : public StageTest {
 protected:
  RivalFSM* Rival() {
    RivalFSM* rival = Character<RivalFSM>("ot", stagetest::OpponentController());
    driver.Step();
    return rival;
  }
  static bool In(const RivalFSM* rival, RivalStateType type) { return rival->currentState == rival->RivalStates.Find(type); }
  static bool In(const RivalFSM1* rival, RivalStateType1 type) {
    return rival->currentState == rival->RivalStates1.Find(type);
  }
};

// One machine runs through the whole table, so each case starts from the pose the previous one
// left. Requests 3 and 8 both lead to Note_Right.
TEST_F(OpponentTest, EachRequestChoosesItsPoseAndUnknownValuesLeaveThePoseAlone) {
  struct Case {
    int request;
    RivalStateType expected;
    const char* pose;
  };
  const std::vector<Case> cases = {
      {0, RivalStateType::Note_Left, "Other_Left"},   {1, RivalStateType::Note_Down, "Other_Down"},
      {2, RivalStateType::Note_Up, "Other_Up"},       {3, RivalStateType::Note_Right, "Other_Right"},
      {8, RivalStateType::Note_Right, "Other_Right"}, {4, RivalStateType::idle_Dance, "Other_Idle"},
      {5, RivalStateType::Ohter_Start, "Other_Start"},
  };
  RivalFSM* rival = Rival();
  EXPECT_EQ(Rival_Anmition::Other_AnmiType, 4) << "enabling asks for idle";
  for (const Case& c : cases) {
    Rival_Anmition::Other_AnmiType = c.request;
    driver.Step();
    EXPECT_TRUE(In(rival, c.expected)) << c.request;
    EXPECT_EQ(Playing(rival), c.pose) << c.request;
  }
}

TEST_F(OpponentTest, TheAlternativeFlagWeighsInLayerOneAndThePoseMovesThereOnItsNextEntry) {
  RivalFSM* rival = Rival();
  engine::Animator* animator = AnimatorOf(rival);
  NoteObj::Is_Alt = true;
  Rival_Anmition::Other_AnmiType = 0;
  driver.Step();
  EXPECT_EQ(animator->GetLayerWeight(1), 1);
  // The idle state's layer turned to 1; the Left state still had layer 0 when it was entered.
  EXPECT_EQ(Playing(rival, 0), "Other_Left");
  // The request is still 0, so this frame enters Left again, and by now that state's layer has
  // turned to 1.
  driver.Step();
  EXPECT_EQ(Playing(rival, 1), "Other_Left");

  NoteObj::Is_Alt = false;
  driver.Step();
  EXPECT_EQ(animator->GetLayerWeight(1), 0);
}

// Request 2 brings the machine to Note_Up. Request 4, which leads to idle on an ordinary stage,
// then has to change nothing.
TEST_F(OpponentTest, OnTheTutorialStageAnIdleRequestLeavesThePose) {
  SetStage(RivalFSM::kPoseHoldingStage);
  RivalFSM* rival = Rival();
  Rival_Anmition::Other_AnmiType = 2;
  driver.Step();
  Rival_Anmition::Other_AnmiType = 4;
  driver.Step();
  EXPECT_TRUE(In(rival, RivalStateType::Note_Up));
}

TEST_F(OpponentTest, OnTheFinalStageTheIntroOpensAtTheFirstNotesAndReturnsToIdleNearItsEnd) {
  RivalFSM* rival = Rival();
  EventManager<GameSceneEvent>::PostNotification(GameSceneEvent::LoginNote, nullptr);
  EXPECT_EQ(Rival_Anmition::Other_AnmiType, 4) << "no intro on other stages";

  // The machine already exists when the stage changes, so the stage has to be looked at when the
  // notification arrives, not just at creation. The request turns to 5 during the post itself,
  // before a frame runs.
  SetStage(RivalFSM::kIntroStage);
  EventManager<GameSceneEvent>::PostNotification(GameSceneEvent::LoginNote, nullptr);
  EXPECT_EQ(Rival_Anmition::Other_AnmiType, 5);
  driver.Step();
  ASSERT_TRUE(In(rival, RivalStateType::Ohter_Start));
  // Re-requested every frame, the 1 s intro runs through; past 0.95 it asks for idle itself.
  driver.RunFor(0.9);
  EXPECT_TRUE(In(rival, RivalStateType::Ohter_Start));
  EXPECT_GT(AnimatorOf(rival)->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.85f);
  // After 0.9 s the intro stands between 0.85 and the 0.95 mark. Another 0.1 s carries it past the
  // mark and leaves time for the idle request to be taken up.
  driver.RunFor(0.1);
  EXPECT_TRUE(In(rival, RivalStateType::idle_Dance));
  EXPECT_EQ(Rival_Anmition::Other_AnmiType, 4);
}

TEST_F(OpponentTest, TheShowPoseStaysWhateverIsAskedUntilTheMachineIsEnabledAgain) {
  RivalFSM* rival = Rival();
  Rival_Anmition::Other_AnmiType = 6;
  driver.Step();
  EXPECT_EQ(Playing(rival), "showoff");
  // A lane, idle and the intro stand for the three kinds of request that move the machine out of
  // other states.
  for (int request : {0, 4, 5}) {
    Rival_Anmition::Other_AnmiType = request;
    driver.Step();
    EXPECT_TRUE(In(rival, RivalStateType::Other_Show)) << request;
  }
  rival->SetEnabled(false);
  rival->SetEnabled(true);  // asks for idle again; the show state itself never leaves
  // The loop left the request at 5, so the 4 read here comes from enabling.
  EXPECT_EQ(Rival_Anmition::Other_AnmiType, 4);
}

TEST_F(OpponentTest, NothingRunsWhileTheAnimatorHasNoControllerOrTheMachineIsSwitchedOff) {
  RivalFSM* rival = Rival();
  AnimatorOf(rival)->SetController(nullptr);
  // Without a controller the request is neither acted on nor lost: the value 1 waits in the static
  // and takes effect one step after the controller is back.
  Rival_Anmition::Other_AnmiType = 1;
  driver.Step();
  EXPECT_TRUE(In(rival, RivalStateType::idle_Dance));
  AnimatorOf(rival)->SetController(stagetest::OpponentController());
  driver.Step();
  EXPECT_TRUE(In(rival, RivalStateType::Note_Down));

  // Switched off and on as note play does on the two-opponent songs: the enable step runs again.
  rival->SetEnabled(false);
  // Written while the machine is off, this 3 never shows, since enabling replaces it with 4 and
  // the next step goes to idle instead of Note_Right.
  Rival_Anmition::Other_AnmiType = 3;
  driver.Step();
  EXPECT_TRUE(In(rival, RivalStateType::Note_Down));
  rival->SetEnabled(true);
  EXPECT_EQ(Rival_Anmition::Other_AnmiType, 4);
  driver.Step();
  EXPECT_TRUE(In(rival, RivalStateType::idle_Dance));
}

TEST_F(OpponentTest, TheSecondOpponentFollowsItsOwnRequestOnLayerZeroAndKeepsItsIntro) {
  RivalFSM1* second = Character<RivalFSM1>("ot1", stagetest::OpponentController());
  driver.Step();
  EXPECT_EQ(Rival_Anmition1::Other_AnmiType1, 4);
  // The alternative flag and the first opponent's request are set as distractions, and the second
  // machine must follow neither. Two steps are run because the first opponent needs two before its
  // pose moves to layer 1.
  NoteObj::Is_Alt = true;
  Rival_Anmition::Other_AnmiType = 0;
  Rival_Anmition1::Other_AnmiType1 = 3;
  driver.Step();
  driver.Step();
  EXPECT_TRUE(In(second, RivalStateType1::Note_Right));
  EXPECT_EQ(Playing(second, 0), "Other_Right");
  EXPECT_EQ(AnimatorOf(second)->GetLayerWeight(1), 0) << "no layer handling";

  Rival_Anmition1::Other_AnmiType1 = 5;
  driver.Step();
  EXPECT_TRUE(In(second, RivalStateType1::Ohter_Start));
  Rival_Anmition1::Other_AnmiType1 = 4;
  // 1.5 s is well past the point where the first opponent's 1 s intro asks for idle, and here an
  // idle request is waiting as well.
  driver.RunFor(1.5);
  EXPECT_TRUE(In(second, RivalStateType1::Ohter_Start)) << "the second opponent's intro never leaves by itself";

  second->SetEnabled(false);
  // Setting 2 while the machine is off makes sure the 4 read afterwards was written by enabling.
  Rival_Anmition1::Other_AnmiType1 = 2;
  second->SetEnabled(true);
  EXPECT_EQ(Rival_Anmition1::Other_AnmiType1, 4);
}

}  // namespace
}  // namespace game
