/*
 * Takes notes through their judgement on a song clock the tests set by hand: hit window, miss,
 * grade, holds, shadow notes, tutorial, revive and opponent notes. A test installs its chart,
 * places a zone where it needs one, then runs frames, because notes spawn and are judged only as
 * frames pass. Outcomes are read from PostLog and from public state such as the note's own fields.
 * The times are chosen around a limit, so changing a frame time can change what a test proves.
 */
#include <cmath>

#include "game/core/EventManager.h"
#include "game/play/AnimationRequests.h"
#include "tests/game/play/NoteFixture.h"

namespace game::testing {
namespace {

using NoteJudgementTest = NoteScene;

/// A player's tap at 10 000 ms on lane 1, spawned and sitting in its zone.
template <class Param>
class PlayerTap : public NoteScene, public ::testing::WithParamInterface<Param> {
 protected:
  // Sets the calibration before any frame runs, and stops at 8100 ms, long before the hit window,
  // so the head is in its zone but still unplayed when the case begins.
  void SpawnInZone(float calibration) {
    BigBox::CaliBrateValue = calibration;
    Chart({Tap(10000, 1)});
    ZoneAt(0, kLaneX[1]);
    Frames(8000, 8100);
    note = Spawned(0);
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(note->IsTrigger) << "the head entered the zone";
  }
  NoteObj* note = nullptr;
};

// `at` is an absolute song time, not an offset from the note.
struct WindowCase {
  float calibration;
  double at;
  bool played;
};
using HitWindow = PlayerTap<WindowCase>;

TEST_P(HitWindow, PlaysWithin50MsOfTheNotesTimePlusTheCalibration) {
  const WindowCase c = GetParam();
  SpawnInZone(c.calibration);
  // One jump from 8100 ms to the case's time, so this frame alone decides whether the note is
  // played.
  Frame(c.at);
  EXPECT_EQ(note->isDestorHead, c.played);
  EXPECT_EQ(PostLog::Count("NoteTrigger", 0), c.played ? 1 : 0);
  EXPECT_EQ(PostLog::Count("Short_Note_Down_Btn"), c.played ? 1 : 0);
}
// With calibration 80 the window centres on 10080: 10120 is 40 ms late and plays, while 10020 is
// 60 ms early and doesn't, though it is only 20 ms from the uncalibrated time.
INSTANTIATE_TEST_SUITE_P(Table, HitWindow,
                         ::testing::Values(WindowCase{0, 9960, true}, WindowCase{0, 10040, true},
                                           WindowCase{0, 9940, false}, WindowCase{80, 10120, true},
                                           WindowCase{80, 10020, false}),
                         [](const ::testing::TestParamInfo<WindowCase>& p) {
                           return "Cal" + std::to_string(static_cast<int>(p.param.calibration)) + "_At" +
                                  std::to_string(static_cast<int>(p.param.at));
                         });

// `quiet` is the last time without a miss, `missed` the first with one. They lie 1 ms apart, since
// exactly 100 ms late isn't a miss yet.
struct MissCase {
  float calibration;
  double quiet, missed;
};
using MissWindow = PlayerTap<MissCase>;

TEST_P(MissWindow, MissesOnce100MsAfterTheNotesTimePlusTheCalibration) {
  const MissCase c = GetParam();
  SpawnInZone(c.calibration);
  // Without this move the frames towards `quiet` would cross the hit window with the head in its
  // zone, and the note would be played instead of missed.
  ZoneAt(0, -2.05f);  // the sight rests between its lanes
  Frames(9000, c.quiet);
  EXPECT_EQ(PostLog::Count("NoteMiss"), 0) << PostLog::Dump();
  Frame(c.missed);
  // A second frame past the limit shows that the miss isn't posted again.
  Frame(c.missed + 16);
  EXPECT_EQ(PostLog::Count("NoteMiss", 0), 1);
  EXPECT_EQ(PostLog::Count("Short_Note_Down_Btn_Up"), 1);
  EXPECT_TRUE(NoteObj::IsMiss_Down);
}
INSTANTIATE_TEST_SUITE_P(Table, MissWindow, ::testing::Values(MissCase{0, 10100, 10101}, MissCase{80, 10180, 10181}),
                         [](const ::testing::TestParamInfo<MissCase>& p) {
                           return "Cal" + std::to_string(static_cast<int>(p.param.calibration));
                         });

class Grade : public NoteScene, public ::testing::WithParamInterface<float> {};

TEST_P(Grade, ComesTheFrameAfterThePlayByTheZonesDistanceFromTheNote) {
  const float offset = GetParam();
  Chart({Tap(10000, 2)});
  // Lane 2 belongs to the right side, so zone 1 is shifted. The offset is small enough for the
  // note to be played and lies close to 0.3, where the grade changes.
  ZoneAt(1, kLaneX[2] + offset);
  Frames(8000, 8100);
  Frame(10000);
  EXPECT_EQ(PostLog::Count("NotePerfect") + PostLog::Count("NoteCool"), 0) << "not in the frame of the play";
  Frame(10016);
  EXPECT_EQ(PostLog::Count("NotePerfect", 0), offset < 0.3f ? 1 : 0);
  EXPECT_EQ(PostLog::Count("NoteCool", 0), offset < 0.3f ? 0 : 1);
}
INSTANTIATE_TEST_SUITE_P(Table, Grade, ::testing::Values(0.29f, 0.31f, -0.29f),
                         [](const ::testing::TestParamInfo<float>& p) {
                           // Test names can't hold a sign or a point, so both are spelled out:
                           // -0.29 becomes Minus0p29.
                           const int hundredths = static_cast<int>(std::lround(std::fabs(p.param) * 100));
                           return std::string(p.param < 0 ? "Minus" : "Plus") + "0p" + std::to_string(hundredths);
                         });

TEST_F(NoteJudgementTest, RestingSightsPlayNothingAndEveryPlayerNoteIsMissed) {
  Chart({Tap(3000, 0), Tap(3000, 1), Tap(3100, 2), Hold(3200, 3, 400)});
  // SetUp leaves both zones between their lanes, 0.75 from either one, and this test doesn't move
  // them.
  Frames(0, 4000);
  EXPECT_EQ(PostLog::Count("NoteTrigger"), 0);
  // One miss for each note, the hold included. The last is due at 3200, so the run to 4000 leaves
  // ample time for it.
  EXPECT_EQ(PostLog::Count("NoteMiss"), 4);
}

TEST_F(NoteJudgementTest, AHoldLetGoByDriftingStopsShrinkingWithoutAMiss) {
  Chart({Hold(10000, 0, 1000)});
  ZoneAt(0, kLaneX[0]);
  // The frames cross the hit window with the zone on the lane, so the head is already played when
  // the body is first measured.
  Frames(8000, 10000);
  NoteObj* hold = Spawned(0);
  ASSERT_TRUE(hold->isDestorHead);
  const float start = hold->NoteBody->transform()->localScale.y;
  Frames(10016, 10050);
  const float kept = hold->NoteBody->transform()->localScale.y;
  EXPECT_LT(kept, start) << "held: the body shrinks";

  // The zone moves off the note while the hold still has most of its 1000 ms left; the next frame
  // must let go.
  ZoneAt(0, kLaneX[0] + 0.81f);
  Frame(10066);
  const float letGo = hold->NoteBody->transform()->localScale.y;
  EXPECT_FALSE(hold->IsKeepDown);
  Frames(10082, 10090);
  EXPECT_EQ(hold->NoteBody->transform()->localScale.y, letGo) << "no longer shrinking";
  EXPECT_EQ(PostLog::Count("Short_Note_Left_Btn_Up"), 0) << "not before 100 ms past its time";
  // Starts 101 ms past the note's time and runs on for many frames, so a count of 1 also shows the
  // release isn't posted twice.
  Frames(10101, 10500);
  EXPECT_EQ(PostLog::Count("Short_Note_Left_Btn_Up"), 1) << PostLog::Dump();
  EXPECT_EQ(PostLog::Count("NoteMiss"), 0);
}

TEST_F(NoteJudgementTest, AHoldOf150MsShowsOnlyItsCapWhichGoesTheFrameAfterThePlay) {
  Chart({Hold(10000, 0, 150)});
  ZoneAt(0, kLaneX[0]);
  // Ends 60 ms before the note's time, outside the hit window, so the cap is seen before any play.
  Frames(8000, 9940);
  NoteObj* hold = Spawned(0);
  EXPECT_EQ(hold->NoteType, 1);
  EXPECT_FALSE(hold->NoteBody->activeSelf());
  EXPECT_TRUE(hold->NoteEnd->activeSelf());
  Frame(10000);
  EXPECT_TRUE(hold->isDestorHead) << PostLog::Dump();
  EXPECT_TRUE(hold->NoteEnd->activeSelf());
  Frame(10016);
  EXPECT_FALSE(hold->NoteEnd->activeSelf());
  EXPECT_TRUE(hold->isDestorAll);
}

TEST_F(NoteJudgementTest, APlayedShadowNoteCountsAsAMissAndAnAvoidedOneAsNothing) {
  NoteData played = Tap(10000, 0);
  played.ShadowNote = true;
  NoteData avoided = Tap(10000, 3);
  avoided.ShadowNote = true;
  Chart({played, avoided});
  // Only the left zone sits on a note. The right one stays at rest, 0.75 from lane 3, which is
  // what avoids the second shadow note.
  ZoneAt(0, kLaneX[0]);
  Frames(8000, 10600);
  EXPECT_EQ(PostLog::Count("NoteMiss", 0), 1);
  EXPECT_TRUE(NoteObj::IsMiss_Left);
  EXPECT_EQ(PostLog::Count("NotePerfect") + PostLog::Count("NoteCool"), 0);
  EXPECT_EQ(PostLog::Count("NoteMiss", 1), 0);
  EXPECT_EQ(PostLog::Count("Short_Note_Right_Btn_Up"), 0);
  EXPECT_FALSE(NoteObj::IsMiss_Right);
}

TEST_F(NoteJudgementTest, TheTutorialStopsAtAMissWobblesThenRewindsToTheNote) {
  // Replaces the ID that SetUp chose. It has to come before the first frame, as this song gets the
  // tutorial's handling of a miss.
  RunState::curSong->SongID = "1001";
  Chart({Tap(3000, 1)});
  // 101 ms late would be a plain miss in another song; here the field stops and no NoteMiss is
  // posted.
  Frames(1000, 3101);
  NoteObj* note = Spawned(0);
  ASSERT_FALSE(BigBox::ISMOVE) << "the field stops at the miss";
  EXPECT_EQ(PostLog::Count("NoteMiss"), 0);
  EXPECT_TRUE(note->combinedSequence.IsActive());
  const float rest = note->initialPosition.y;

  driver.RunFor(0.3);
  EXPECT_GT(note->transform()->localPosition.y, rest + 0.2f) << "up first";
  // 1.65 s in all, short of two rounds (1.8 s); the next 0.2 s makes 1.85 s and passes them.
  driver.RunFor(1.35);
  EXPECT_EQ(PostLog::Count("MissBack"), 0);
  driver.RunFor(0.2);
  EXPECT_EQ(PostLog::Count("MissBack", 0), 1) << "after two rounds of 0.9 s";
  EXPECT_FLOAT_EQ(note->transform()->localPosition.y, rest);
  EXPECT_EQ(note->HeadImg->color.a, 1);
  EXPECT_FALSE(note->OnceExit) << "judged again once the tutorial resumes";
}

TEST_F(NoteJudgementTest, AGrantedReviveClearsTheNotesDueWithinOneSecond) {
  Chart({Tap(5500, 0), Tap(5900, 1), Tap(6100, 2, false)});
  // Stops at 5000, which puts the notes 500, 900 and 1100 ms ahead.
  Frames(4000, 5000);
  ASSERT_EQ(NoteEntrance::NoteList.size(), 3u);
  EventManager<GameSceneEvent>::PostNotification(GameSceneEvent::ReviveSuccess, nullptr);
  // Cleared notes are switched off but stay in NoteList, so Spawned still finds them.
  EXPECT_FALSE(Spawned(0)->gameObject()->activeSelf());
  EXPECT_FALSE(Spawned(1)->gameObject()->activeSelf());
  EXPECT_TRUE(Spawned(2)->gameObject()->activeSelf()) << "1 100 ms ahead: kept";
}

class OpponentCamera : public NoteScene, public ::testing::WithParamInterface<bool> {};

TEST_P(OpponentCamera, OpponentNotesPlayThemselvesAndTurnTheCameraOnlyOutsidePlayerSections) {
  NoteData note = Tap(3000, 1, false);
  note.playerSection = GetParam();
  Chart({note});
  ZoneAt(0, kLaneX[1]);  // the sight is over it: the zone sees it too
  Frames(1000, 3500);
  // Exactly one play, even with the zone over the note: an opponent's note isn't played a second
  // time by the sight.
  EXPECT_EQ(PostLog::Count("NoteTrigger", 0), 1);
  EXPECT_EQ(PostLog::Count("Note_Belong_Other"), GetParam() ? 0 : 1);
  EXPECT_EQ(PostLog::Count("Note_Belong_Self"), 0);
}
INSTANTIATE_TEST_SUITE_P(PlayerSection, OpponentCamera, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return std::string(p.param ? "Inside" : "Outside");
                         });

TEST_F(NoteJudgementTest, AnOpponentWindowSkippedByALongFrameStillPlays) {
  Chart({Tap(3000, 1, false)});
  // The last frame is 50 ms early and the next 50 ms late, so no frame falls inside the window.
  Frames(1000, 2950);
  Frame(3050);  // 2 950 → 3 050 steps over the 40 ms window
  EXPECT_EQ(PostLog::Count("NoteTrigger", 0), 1);
  EXPECT_EQ(Rival_Anmition::Other_AnmiType, 1);
}

}  // namespace
}  // namespace game::testing
