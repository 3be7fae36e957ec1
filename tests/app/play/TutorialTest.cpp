// The tutorial played to its end by a player who leaves the sights alone: every note is missed,
// rewound to and played from the tip, whatever the calibration and however the player pauses on the
// way; and its skip control ends it at once.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/GameObject.h"
#include "engine/platform/Input.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/SoundManager.h"
#include "game/play/BigBox.h"
#include "tests/app/play/CalibrationName.h"
#include "game/core/GameConfig.h"
#include "tests/app/play/PlayFixture.h"

namespace game::test {
namespace {

constexpr int kTutorialFrames = 30000;  // far more than the song and a rewind for every note take

class TutorialRun : public PlayRun {
 protected:
  /// One frame of the player: the start screen is touched away, and a tip that shows is dragged.
  void Player() {
    if (runner_->paused() && !GameConfig::LoginNote) Touch({540, 960});
    engine::GameObject* tip = BigBox::Instance ? BigBox::Instance->xinshoutip.Get() : nullptr;
    if (tip && tip->activeInHierarchy()) Touch(tip->GetComponent<engine::RectTransform>()->screenCenter(), 80);
  }

  /// Times each player note was rewound to.
  std::map<int, int> Rewinds() const {
    std::map<int, int> count;
    for (const TraceLine& back : Trace("GameSceneEvent.MissBack")) ++count[back.index()];
    return count;
  }

  /// The run reached its record, each note rewound to at most once and played Perfect after it.
  void ExpectPlayedThrough() {
    ASSERT_TRUE(runner_->over()) << "the tutorial never ended: " << Trace("GameSceneEvent.MissBack").size()
                                 << " rewinds";
    const std::map<int, int> rewinds = Rewinds();
    EXPECT_FALSE(rewinds.empty());
    for (const auto& [index, times] : rewinds) EXPECT_EQ(times, 1) << "note " << index;
    const ResultsRecord& r = *runner_->record();
    EXPECT_EQ(r.Songname, "tutorial");
    EXPECT_EQ(r.Perfect_num, static_cast<int>(PlayerNotes().size()));
  }
};

class TutorialCalibration : public TutorialRun, public testing::WithParamInterface<int> {};

// The rewind puts the music and the note field back to the same moment, the one at which the note
// was due for this calibration, so the note is on the line inside its hit window when play resumes.
TEST_P(TutorialCalibration, EveryMissedNoteIsPlayedAfterOneRewind) {
  const int calibration = GetParam();
  SavePrefs({{"caliBrateValue", calibration}});
  Start(Options("1001"));
  std::map<int, double> clockAtRewind;
  PlayToTheEnd(
      [&] {
        Player();
        const auto backs = Trace("GameSceneEvent.MissBack");
        if (!backs.empty()) clockAtRewind.try_emplace(backs.back().index(), SoundManager::SongTimeMs());
      },
      kTutorialFrames);
  ExpectPlayedThrough();
  for (const auto& [index, ms] : clockAtRewind)
    EXPECT_NEAR(ms, Chart().at(index).Note_Reach + calibration, 1) << "note " << index;
}

INSTANTIATE_TEST_SUITE_P(Calibrations, TutorialCalibration, testing::Values(-200, -100, -60, 0, 70, 100, 200),
                         CalibrationName);

// A pause opened and closed while a missed note wobbles leaves the music stopped: the tutorial's
// own tip resumes it, after the rewind.
TEST_F(TutorialRun, APauseDuringTheMissWobbleKeepsTheMusicForTheTip) {
  Start(Options("1001"));
  ASSERT_TRUE(StepUntil(
      [&] {
        Player();
        return SoundManager::IsPlaying && !BigBox::ISMOVE;  // the field stopped on a miss
      },
      kTutorialFrames));
  for (int i = 0; i < 20; ++i) runner_->Step();
  engine::Input::InjectKeyPress("P");
  runner_->Step();
  ASSERT_TRUE(runner_->paused());
  for (int i = 0; i < 60; ++i) runner_->Step();
  engine::Input::InjectKeyPress("Return");
  ASSERT_TRUE(StepUntil([&] { return !runner_->paused(); }, 60)) << "the pause stays after Return";
  const double heldAt = SoundManager::SongTimeMs();
  for (int i = 0; i < 30; ++i) runner_->Step();
  EXPECT_EQ(SoundManager::SongTimeMs(), heldAt);  // still in the wobble: the clock waits
  PlayToTheEnd([&] { Player(); }, kTutorialFrames);
  ExpectPlayedThrough();
}

// The skip control shown during the tutorial ends it at once with the tutorial's record.
TEST_F(TutorialRun, TheSkipControlEndsTheRunWithTheTutorialsRecord) {
  PlayOptions o = Options("1001");
  o.inputFile = WriteFile("skip.input", "0 key Return\n3000 tap GameDataUI/Skip\n").string();
  Start(o);
  ASSERT_TRUE(PlayToTheEnd({}, 3000));
  const auto over = Trace("GameSceneEvent.OverGame");
  ASSERT_EQ(over.size(), 1u);
  EXPECT_GE(over[0].songMs, 3000);
  EXPECT_LT(over[0].songMs, 3100);
  const ResultsRecord& r = *runner_->record();
  EXPECT_EQ(r.Songname, "tutorial");
  EXPECT_EQ(r.stars, 0);
  EXPECT_EQ(r.Gold_num, 0);
  EXPECT_EQ(r.Perfect_num + r.Good_num + r.Bad_num, 0);
}

}  // namespace
}  // namespace game::test
