// The player machines: lane poses held while the note lasts, the order of misses, the stage with
// one whole-body miss, the idle request, and the second player who acts only when singing.
#include <gtest/gtest.h>

#include <vector>

#include "game/core/EventManager.h"
#include "game/play/AnimationRequests.h"
#include "game/play/NoteObj.h"
#include "game/stage/PlayerFSM.h"
#include "game/stage/PlayerFSM1.h"
#include "tests/game/stage/StageFixture.h"

namespace game {
namespace {

using stagetest::StageTest;
using Bus = EventManager<GameSceneEvent>;

class PlayerMachineTest : public StageTest {
 protected:
  PlayerFSM* Hero(bool withMisses = true) {
    PlayerFSM* hero = Character<PlayerFSM>("hero", stagetest::PlayerController(withMisses));
    driver.Step();
    return hero;
  }
  static bool In(const PlayerFSM* hero, HeroStateType type) { return hero->currentState == hero->States.Find(type); }
  static bool AnyMiss() {
    return NoteObj::IsMiss_Left || NoteObj::IsMiss_Down || NoteObj::IsMiss_Up || NoteObj::IsMiss_Right;
  }
};

TEST_F(PlayerMachineTest, ALanePoseIsHeldWithoutRestartingWhileTheNoteLastsAndLeftToTheControllerAfter) {
  PlayerFSM* hero = Hero();
  ASSERT_TRUE(In(hero, HeroStateType::idle_Dance));
  EXPECT_EQ(Playing(hero), "HERO_NOTE_Idle");

  Hero_Anmition::Self_AnmiType = 2;
  Bus::PostNotification(GameSceneEvent::Short_Note_Up_Btn, nullptr);
  driver.Step();
  EXPECT_TRUE(In(hero, HeroStateType::Note_Up));
  EXPECT_EQ(Playing(hero), "HERO_NOTE_Up");
  // Re-requested every frame while the note lasts, the pose runs on instead of starting over.
  float last = AnimatorOf(hero)->GetCurrentAnimatorStateInfo(0).normalizedTime;
  for (int frame = 0; frame < 10; ++frame) {
    driver.Step();
    const float now = AnimatorOf(hero)->GetCurrentAnimatorStateInfo(0).normalizedTime;
    EXPECT_GT(now, last) << frame;
    last = now;
  }
  // The note ends: 0.001 s later the lane flag is clear and the machine stops asking; the state
  // stays and the controller carries the pose back to idle.
  Bus::PostNotification(GameSceneEvent::Short_Note_Up_Btn_Up, nullptr);
  EXPECT_TRUE(hero->Up_btn);
  driver.Step();
  EXPECT_FALSE(hero->Up_btn);
  driver.RunFor(0.5);
  EXPECT_TRUE(In(hero, HeroStateType::Note_Up));
  EXPECT_EQ(Playing(hero), "HERO_NOTE_Idle");
}

TEST_F(PlayerMachineTest, TheLaneRequestAsksOnlyWhileTheFirstPlayerSingsAndALaneFlagIsSet) {
  struct Case {
    int request;
    bool laneFlag;
    bool firstPlayerSings;
    HeroStateType from;
    HeroStateType expected;
  };
  const std::vector<Case> cases = {
      {0, true, true, HeroStateType::idle_Dance, HeroStateType::Note_Left},
      {1, true, true, HeroStateType::idle_Dance, HeroStateType::Note_Down},
      {2, true, true, HeroStateType::idle_Dance, HeroStateType::Note_Up},
      {3, true, true, HeroStateType::idle_Dance, HeroStateType::Note_Right},
      {9, true, true, HeroStateType::Note_Up, HeroStateType::idle_Dance},
      {9, false, true, HeroStateType::Note_Up, HeroStateType::Note_Up},
      {2, true, false, HeroStateType::idle_Dance, HeroStateType::idle_Dance},
      {4, true, true, HeroStateType::Note_Left, HeroStateType::Note_Left},
      {-1, true, true, HeroStateType::Note_Left, HeroStateType::Note_Left},
  };
  PlayerFSM* hero = Hero();
  for (const Case& c : cases) {
    hero->TransitionState(c.from);
    hero->Left_btn = c.laneFlag;
    lights->isHero1 = c.firstPlayerSings;
    Hero_Anmition::Self_AnmiType = c.request;
    driver.Step();
    EXPECT_TRUE(In(hero, c.expected)) << "request " << c.request << " lane flag " << c.laneFlag << " sings "
                                      << c.firstPlayerSings;
  }
}

TEST_F(PlayerMachineTest, MissesAreTakenDownLeftRightUpAndTheLastOneWins) {
  PlayerFSM* hero = Hero();
  NoteObj::IsMiss_Down = NoteObj::IsMiss_Up = true;
  driver.Step();
  // Through the Down miss (whose exit cleared its flag) into the Up miss.
  EXPECT_TRUE(In(hero, HeroStateType::Note_Up_Miss));
  EXPECT_FALSE(NoteObj::IsMiss_Down);
  EXPECT_TRUE(NoteObj::IsMiss_Up);
  EXPECT_EQ(Playing(hero), "HERO_NOTE_Up_Miss");
  driver.Step();  // entered again, which clears its own flag
  EXPECT_TRUE(In(hero, HeroStateType::Note_Up_Miss));
  EXPECT_FALSE(AnyMiss());

  NoteObj::IsMiss_Right = NoteObj::IsMiss_Left = true;
  driver.Step();
  EXPECT_TRUE(In(hero, HeroStateType::Note_Right_Miss));
  EXPECT_FALSE(NoteObj::IsMiss_Left);
}

TEST_F(PlayerMachineTest, OnTheDrummerStageAnyMissEndsInTheWholeBodyMissWhichClearsEveryFlag) {
  SetStage(PlayerFSM::kWholeMissStage);
  PlayerFSM* hero = Hero();
  NoteObj::IsMiss_Right = true;
  driver.Step();
  EXPECT_TRUE(In(hero, HeroStateType::Note_Miss));
  EXPECT_EQ(Playing(hero), "HERO_NOTE_Miss");
  EXPECT_FALSE(AnyMiss());
  // A miss while in it: leaving the whole-body miss clears all four flags, so the lane miss stays.
  NoteObj::IsMiss_Down = true;
  driver.Step();
  EXPECT_TRUE(In(hero, HeroStateType::Note_Down_Miss));
  EXPECT_FALSE(AnyMiss());

  // Elsewhere a lane miss stays a lane miss.
  SetStage("scene7_rival");
  hero->SetEnabled(false);
  hero->SetEnabled(true);
  NoteObj::IsMiss_Right = true;
  driver.Step();
  EXPECT_TRUE(In(hero, HeroStateType::Note_Right_Miss));
}

TEST_F(PlayerMachineTest, AMissPoseTheControllerLacksIsNotPlayedButItsFlagIsStillCleared) {
  PlayerFSM* hero = Hero(false);
  NoteObj::IsMiss_Left = true;
  driver.Step();
  EXPECT_TRUE(In(hero, HeroStateType::Note_Left_Miss));
  EXPECT_EQ(Playing(hero), "HERO_NOTE_Idle");
  driver.Step();
  EXPECT_FALSE(NoteObj::IsMiss_Left);
  // The answer was taken when the states were made: a controller with the pose given later keeps it.
  AnimatorOf(hero)->SetController(stagetest::PlayerController(true));
  NoteObj::IsMiss_Left = true;
  driver.Step();
  EXPECT_TRUE(In(hero, HeroStateType::Note_Left_Miss));
  EXPECT_NE(Playing(hero), "HERO_NOTE_Left_Miss");
}

TEST_F(PlayerMachineTest, EnablingAgainClearsTheLaneFlags) {
  PlayerFSM* hero = Hero();
  Bus::PostNotification(GameSceneEvent::Short_Note_Down_Btn, nullptr);
  ASSERT_TRUE(hero->Down_btn);
  hero->SetEnabled(false);
  hero->SetEnabled(true);
  EXPECT_FALSE(hero->AnyLaneFlag());
}

class SecondPlayerTest : public StageTest {
 protected:
  static bool In(const PlayerFSM1* hero, HeroStateType2 type) { return hero->currentState == hero->States2.Find(type); }
};

TEST_F(SecondPlayerTest, ActsOnlyWhileItSingsWithItsOwnRequestAndFlags) {
  PlayerFSM* first = Character<PlayerFSM>("hero", stagetest::PlayerController());
  PlayerFSM1* second = Character<PlayerFSM1>("hero2", stagetest::PlayerController());
  driver.Step();
  Hero_Anmition::Self_AnmiType = 0;
  Hero2_Anmition::Self2_AnmiType = 3;
  Bus::PostNotification(GameSceneEvent::Short_Note_Right_Btn, nullptr);  // both machines hear the lanes
  NoteObj::IsMiss_Up = true;

  lights->isHero1 = true;
  lights->isHero2 = false;
  driver.Step();
  EXPECT_TRUE(In(second, HeroStateType2::idle_Dance)) << "misses and lanes are not shown while the other sings";
  EXPECT_TRUE(first->currentState == first->States.Find(HeroStateType::Note_Left));

  NoteObj::IsMiss_Up = true;
  lights->isHero1 = false;
  lights->isHero2 = true;
  driver.Step();
  EXPECT_TRUE(In(second, HeroStateType2::Note_Right)) << "the Up miss was left at once for the lane";
  EXPECT_FALSE(NoteObj::IsMiss_Up);
  EXPECT_EQ(Playing(second), "HERO_NOTE_Right");

  // No death and no whole-body miss: asking for them changes nothing.
  second->TransitionState(HeroStateType2::Note_Miss);
  second->TransitionState(HeroStateType2::Note_Died);
  EXPECT_TRUE(In(second, HeroStateType2::Note_Right));
}

}  // namespace
}  // namespace game
