// Whole runs of the built-in songs, played headless through the runner as a player meets them:
// the countdown, notes on the song clock, the hit window, grades, misses and hearts, holds, the
// tutorial's stop and rewind, pauses, and the results record at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "game/core/AudioManager.h"
#include "game/core/GameConfig.h"
#include "game/core/GameManager.h"
#include "game/core/SoundManager.h"
#include "game/play/BigBox.h"
#include "game/play/NoteEntrance.h"
#include "game/play/NoteObj.h"
#include "game/runner/Autoplay.h"
#include "tests/app/play/PlayFixture.h"

namespace game::test {
namespace {

constexpr const char* kPerfect = "GameSceneEvent.NotePerfect";
constexpr const char* kGood = "GameSceneEvent.NoteCool";
constexpr const char* kMiss = "GameSceneEvent.NoteMiss";
constexpr const char* kTrigger = "GameSceneEvent.NoteTrigger";
constexpr double kFrameMs = 1000.0 / 60;

const NoteData& NoteAt(const std::map<int, NoteData>& chart, int index) { return chart.at(index); }

std::string ReleaseEvent(int lane) {
  static const char* kNames[] = {"Left", "Down", "Up", "Right"};
  return std::string("GameSceneEvent.Short_Note_") + kNames[lane & 3] + "_Btn_Up";
}

// The countdown says three, two, one, go at 0, 1, 2 and 3 s after LoginNote, and the music starts
// on the frame after the one in which 4 s have passed; then every note spawns 2300 ms ahead of its
// time and reaches the judgement line when the clock reaches it (plus the calibration). The bot
// then plays every note Perfect inside the hit window, and the record pays for a finished song.
class AutoplayRun : public PlayRun, public testing::WithParamInterface<int> {};

TEST_P(AutoplayRun, PlaysDaybreakAllPerfectOnTheSongClock) {
  const int calibration = GetParam();
  SavePrefs({{"caliBrateValue", calibration}});
  Start(Options("1002", true));

  std::map<std::string, double> soundAt;  // first frame time each countdown sound played
  std::set<const NoteObj*> seen;
  int spawnChecks = 0, lineChecks = 0;
  double worstLineError = 0;
  ASSERT_TRUE(PlayToTheEnd([&] {
    const double now = engine::Time::timeAsDouble();
    if (AudioManager* audio = AudioManager::Instance)
      for (const char* name : {"count3", "count2", "count1", "countGo"}) {
        const auto found = audio->audioDict.find(name);
        if (found != audio->audioDict.end() && found->second->isPlaying()) soundAt.try_emplace(name, now);
      }
    const double t = SoundManager::SongTimeMs();
    const NoteEntrance* spawner = NoteEntrance::Instance;
    if (!spawner || !spawner->NoteBtnPos[0]) return;
    const float line = spawner->NoteBtnPos[0]->position().y;
    for (const NoteObj* note : NoteEntrance::NoteList) {
      if (!note->OutPool) continue;
      if (seen.insert(note).second) {
        // Spawned this frame: its time lies within 2300 ms of the clock, and was not last frame.
        EXPECT_LT(note->Note_Reach, t + 2300) << note->Index;
        if (t > 0) {
          EXPECT_GE(note->Note_Reach, t + 2300 - kFrameMs - 1) << note->Index;
        }
        ++spawnChecks;
      }
      // Around its time the head is on the line, where the note speed puts it.
      const double due = note->Note_Reach + calibration;
      if (std::abs(t - due) < kFrameMs && BigBox::ISMOVE) {
        const double expected = line + (due - t) / 1000 * NoteObj::MoveSpeed;
        worstLineError = std::max(worstLineError, std::abs(note->transform()->position().y - expected));
        ++lineChecks;
      }
    }
  }));

  const auto login = Trace("GameSceneEvent.LoginNote");
  const auto start = Trace("GameSceneEvent.SoundStart");
  ASSERT_EQ(login.size(), 1u);
  ASSERT_EQ(start.size(), 1u);
  ASSERT_EQ(soundAt.size(), 4u);
  const double countdownStart = soundAt["count3"];
  EXPECT_NEAR(soundAt["count2"] - countdownStart, 1.0, 1.5 / 60);
  EXPECT_NEAR(soundAt["count1"] - countdownStart, 2.0, 1.5 / 60);
  EXPECT_NEAR(soundAt["countGo"] - countdownStart, 3.0, 1.5 / 60);
  const long long countdownMs = start[0].frameMs - login[0].frameMs;
  EXPECT_GT(countdownMs, 4000);
  EXPECT_LE(countdownMs, 4000 + 2 * kFrameMs + 1);

  const std::vector<NoteData> notes = PlayerNotes();
  EXPECT_EQ(spawnChecks, static_cast<int>(Chart().size()));
  EXPECT_GT(lineChecks, 0);
  EXPECT_LT(worstLineError, NoteObj::MoveSpeed * kFrameMs / 1000 + 0.01);

  // Every player note is played inside the window and graded Perfect, once.
  std::set<int> perfect;
  for (const TraceLine& p : Trace(kPerfect)) perfect.insert(p.index());
  EXPECT_EQ(perfect.size(), notes.size());
  for (const TraceLine& trigger : Trace(kTrigger)) {
    const NoteData& n = NoteAt(Chart(), trigger.index());
    const double window = n.Note_Who ? GameConfig::TriggerDis : 20;
    EXPECT_LT(std::abs(trigger.songMs - (n.Note_Reach + calibration)), window + 1) << trigger.index();
  }
  EXPECT_TRUE(Trace(kGood).empty());
  EXPECT_TRUE(Trace(kMiss).empty());
  // Holds are kept to their end: the lane's release comes when the body is used up.
  int holds = 0;
  for (const NoteData& n : notes) {
    if (n.Note_Continued <= 0) continue;
    const TraceLine* release = FirstAfter(ReleaseEvent(n.Note_Type), n.Note_Reach + calibration);
    ASSERT_NE(release, nullptr) << n.Index;
    // The body shrinks from the play, up to TriggerDis before the note's time.
    EXPECT_GE(release->songMs, n.Note_Reach + calibration + n.Note_Continued - GameConfig::TriggerDis - kFrameMs)
        << n.Index;
    ++holds;
  }
  EXPECT_GT(holds, 0);

  ASSERT_TRUE(runner_->record());
  const ResultsRecord& r = *runner_->record();
  EXPECT_EQ(r.Perfect_num, static_cast<int>(notes.size()));
  EXPECT_EQ(r.Good_num, 0);
  EXPECT_EQ(r.Bad_num, 0);
  EXPECT_EQ(r.Score_num, 200 * static_cast<int>(notes.size()));
  EXPECT_EQ(r.stars, 3);
  EXPECT_EQ(r.Gold_num, 30);
  EXPECT_EQ(r.Songname, "daybreak");
  const auto over = Trace("GameSceneEvent.OverGame");
  ASSERT_EQ(over.size(), 1u);
  EXPECT_EQ(over[0].value, std::to_string(r.Score_num));
  EXPECT_FALSE(GameManager::IsPlay);
}

INSTANTIATE_TEST_SUITE_P(Calibration, AutoplayRun, testing::Values(0, 80));

// A sight held a little beside each lane still plays every note: Perfect while it is within 0.3
// world units of the note, Good beyond that while the zone still takes the head, and nothing at all
// once the zone no longer reaches it, as a sight at rest.
TEST_F(PlayRun, GradesFollowTheSightsDistanceFromTheNote) {
  struct Case {
    float inward;  // canvas units toward the middle of each sight's range
    const char* grade;
  };
  for (const Case c : {Case{15, kPerfect}, Case{40, kGood}, Case{75, kMiss}}) {
    SCOPED_TRACE(c.inward);
    SightLayout beside;
    beside.laneX[0] += c.inward;
    beside.laneX[1] -= c.inward;
    beside.laneX[2] += c.inward;
    beside.laneX[3] -= c.inward;
    PlayOptions o = Options("1002");
    o.inputFile = PlanScript("1002", beside);
    Start(o);
    ASSERT_TRUE(PlayToTheEnd());
    const std::size_t judged = Trace(kPerfect).size() + Trace(kGood).size() + Trace(kMiss).size();
    EXPECT_GE(judged, 3u);
    EXPECT_EQ(Trace(c.grade).size(), judged);
    Restart();
  }
}

}  // namespace
}  // namespace game::test
