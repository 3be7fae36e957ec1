// The idle loop held to the bars: at full speed, then half speed, then held until the bar ends
// and started again; which songs have it for which side; and the wait for the first bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/play/AnimationRequests.h"
#include "game/stage/PlayerFSM.h"
#include "game/stage/RivalFSM.h"
#include "tests/game/play/TestMusic.h"
#include "tests/game/stage/StageFixture.h"

namespace game {
namespace {

using stagetest::StageTest;

class IdleOnBarsTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    driver.SetFrameStep(0.01);
  }
  /// One frame of the loop: the timer before it, and the speed, the idle's normalized time and
  /// the timer after it.
  struct Frame {
    float time, speed, normalized, timeAfter;
  };
  template <class Machine>
  std::vector<Frame> Frames(Machine* machine, int count) {
    std::vector<Frame> frames;
    for (int frame = 0; frame < count; ++frame) {
      const float before = machine->time;
      driver.Step();
      const engine::Animator* animator = AnimatorOf(machine);
      frames.push_back({before, animator->speed, animator->GetCurrentAnimatorStateInfo(0).normalizedTime, machine->time});
    }
    return frames;
  }
};

TEST_F(IdleOnBarsTest, ATwoSecondBarAndAOneSecondClipPlayThenSlowThenHoldThenRestart) {
  RunState::curSong->SongID = "1085";
  PlayerFSM* hero = Character<PlayerFSM>("hero", stagetest::PlayerController());
  driver.Step();  // no music: the song clock stands at 0, on a bar, so the loop is aligned at once
  ASSERT_TRUE(hero->iscurIdlebmp);
  EXPECT_FLOAT_EQ(hero->cliplenth, 1.0f);
  float heldAt = -1;
  bool restarted = false;
  for (const Frame& f : Frames(hero, 205)) {
    if (f.time < 0.85f - 1e-4f) {
      EXPECT_EQ(f.speed, 1) << f.time;
    } else if (f.time > 0.85f + 1e-4f && f.time < 0.95f - 1e-4f) {
      EXPECT_EQ(f.speed, 0.5f) << f.time;
    } else if (f.time > 0.95f + 1e-4f && f.time < 2.0f - 1e-4f) {
      EXPECT_EQ(f.speed, 0) << f.time;
      if (heldAt < 0) heldAt = f.normalized;
      EXPECT_FLOAT_EQ(f.normalized, heldAt) << "the clip holds its frame until the bar ends, at " << f.time;
    } else if (f.time > 2.0f + 1e-4f && !restarted) {
      restarted = true;
      EXPECT_EQ(f.timeAfter, 0) << "the timer starts the next bar";
      EXPECT_EQ(f.speed, 1);
      EXPECT_LT(f.normalized, 0.02f) << "from the first frame";
    }
  }
  EXPECT_NEAR(heldAt, 0.9f, 0.02f) << "0.85 s at speed 1 and 0.1 s at half speed";
  EXPECT_TRUE(restarted);
}

TEST_F(IdleOnBarsTest, SongsFrom1085HoldIdlesToBarsAndTwoSongsLeaveTheOpponentFree) {
  struct Case {
    const char* song;
    bool player;
    bool opponent;
  };
  for (const Case& c : std::vector<Case>{{"1084", false, false}, {"1085", true, true}, {"1192", true, false},
                                         {"1194", true, false}, {"1193", true, true}}) {
    RunState::curSong->SongID = c.song;
    PlayerFSM* hero = Character<PlayerFSM>("hero", stagetest::PlayerController());
    RivalFSM* rival = Character<RivalFSM>("ot", stagetest::OpponentController());
    const std::vector<Frame> hero15 = Frames(hero, 150);  // 1.5 s into the idle loop
    EXPECT_EQ(hero15.back().speed == 0, c.player) << c.song;
    EXPECT_EQ(AnimatorOf(rival)->speed == 0, c.opponent) << c.song;
    engine::Object::Destroy(hero->gameObject());
    engine::Object::Destroy(rival->gameObject());
    driver.Step();
  }
}

TEST_F(IdleOnBarsTest, TheLoopWaitsForABarAndLeavingIdleStartsOver) {
  RunState::curSong->SongID = "1100";
  testing::TestMusic* music = testing::TestMusic::Create();
  music->SetSongTime(0.5);  // off the bars of 2 s
  PlayerFSM* hero = Character<PlayerFSM>("hero", stagetest::PlayerController());
  driver.Step();
  EXPECT_FALSE(hero->iscurIdlebmp);
  music->SetSongTime(2.0);
  driver.Step();
  EXPECT_TRUE(hero->iscurIdlebmp);
  EXPECT_FLOAT_EQ(hero->time, 0.01f);

  Hero_Anmition::Self_AnmiType = 1;
  hero->Down_btn = true;
  driver.Step();  // the lane pose: not idle, so the loop lets go
  driver.Step();
  EXPECT_FALSE(hero->iscurIdlebmp);
  EXPECT_EQ(hero->time, 0);
  EXPECT_EQ(AnimatorOf(hero)->speed, 1);
}

}  // namespace
}  // namespace game
