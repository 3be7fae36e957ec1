// Whole runs of the built-in songs, played headless through the runner as a player meets them:
// the countdown, notes on the song clock, the hit window, grades, misses and hearts, holds, the
// tutorial's stop and rewind, pauses, and the results record at the end.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Input.h"
#include "engine/platform/Resources.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "game/services/AudioManager.h"
#include "game/core/GameConfig.h"
#include "game/flow/GameManager.h"
#include "game/flow/SoundManager.h"
#include "game/play/BigBox.h"
#include "game/play/NoteEntrance.h"
#include "game/play/NoteObj.h"
#include "game/runner/Autoplay.h"
#include "tests/app/play/CalibrationName.h"
#include "game/ui/RevivePanel.h"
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

INSTANTIATE_TEST_SUITE_P(Calibration, AutoplayRun, testing::Values(0, 80), CalibrationName);

// A headless screen of any shape holds the game's 9:16 screen with bars, as the window does, so the
// sights meet the lanes and the bot plays every note Perfect at any size; a picture shows the bars.
TEST_F(PlayRun, AutoplayPlaysEveryNotePerfectAtAnyHeadlessSize) {
  struct Size {
    int w, h;
    int screenW, screenH;  // the game's screen inside it
  };
  for (const Size size : {Size{1080, 1920, 1080, 1920}, Size{1920, 1080, 608, 1080}, Size{720, 1280, 720, 1280},
                          Size{1000, 1000, 563, 1000}}) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    PlayOptions o = Options("1002", true);
    o.difficulty = "-easy";
    o.width = size.w;
    o.height = size.h;
    const fs::path shot = dir_ / "shot.png";
    o.screenshots.push_back({20, shot.string()});
    Start(o);
    EXPECT_EQ(engine::Screen::width(), size.screenW);
    EXPECT_EQ(engine::Screen::height(), size.screenH);
    ASSERT_TRUE(PlayToTheEnd());
    EXPECT_TRUE(Trace(kMiss).empty());
    EXPECT_TRUE(Trace(kGood).empty());
    EXPECT_EQ(runner_->record()->Perfect_num, static_cast<int>(PlayerNotes().size()));

    // The picture is the whole size asked for; the bars are black and the game's screen is drawn.
    SDL_Surface* picture = IMG_Load(shot.string().c_str());
    ASSERT_NE(picture, nullptr);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(picture);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, size.w);
    EXPECT_EQ(rgba->h, size.h);
    const int barsW = size.w - size.screenW;
    int litInBars = 0, litOnScreen = 0;
    for (int y = 0; y < rgba->h; y += 4)
      for (int x = 0; x < rgba->w; x += 4) {
        const auto* p = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
        const bool lit = p[0] + p[1] + p[2] > 0;
        const bool onBar = x < barsW / 2 || x >= barsW / 2 + size.screenW;
        (onBar ? litInBars : litOnScreen) += lit ? 1 : 0;
      }
    SDL_FreeSurface(rgba);
    EXPECT_EQ(litInBars, 0);
    EXPECT_GT(litOnScreen, 0);
    Restart();
  }
}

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

// Without input a resting sight plays nothing: every player note is missed 100 ms after its time,
// once, and the song still ends with its record.
TEST_F(PlayRun, WithoutInputEveryNoteIsMissed) {
  SavePrefs({{"hp", 999}});
  Start(Options("1002"));
  ASSERT_TRUE(PlayToTheEnd());
  const std::vector<NoteData> notes = PlayerNotes();
  std::set<int> missed;
  for (const TraceLine& miss : Trace(kMiss)) {
    const NoteData& n = NoteAt(Chart(), miss.index());
    EXPECT_TRUE(n.Note_Who);
    EXPECT_GT(miss.songMs, n.Note_Reach + GameConfig::NextNoteRech) << miss.index();
    EXPECT_LE(miss.songMs, n.Note_Reach + GameConfig::NextNoteRech + kFrameMs + 1) << miss.index();
    EXPECT_TRUE(missed.insert(miss.index()).second) << "missed twice: " << miss.index();
  }
  EXPECT_EQ(missed.size(), notes.size());
  for (const TraceLine& trigger : Trace(kTrigger)) EXPECT_FALSE(NoteAt(Chart(), trigger.index()).Note_Who);
  const ResultsRecord& r = *runner_->record();
  EXPECT_EQ(r.Bad_num, static_cast<int>(notes.size()));
  EXPECT_EQ(r.Perfect_num + r.Good_num + r.Score_num, 0);
}

// Every miss costs a heart, except within a second of one that did; at zero the music stops and
// the revive panel is offered; unanswered, its countdown ends in the give-up, so the run ends there
// with the defeat in its record.
TEST_F(PlayRun, MissesCostHeartsWithAGraceSecondAndEndTheRunAtZero) {
  SavePrefs({{"hp", 3}});
  Start(Options("1002"));
  ASSERT_TRUE(PlayToTheEnd());
  const auto misses = Trace(kMiss);
  const auto revive = Trace("GameSceneEvent.Revive");
  const auto over = Trace("GameSceneEvent.OverGame");
  ASSERT_EQ(revive.size(), 1u);
  ASSERT_EQ(over.size(), 1u);
  // Replay the grace rule over the misses, in frame time. The grace ends with a delayed call one
  // second after the costly miss, which runs after that frame's notes: a miss exactly a second
  // later is still within it.
  int hearts = 3;
  long long graceUntil = -1;
  std::size_t fatal = misses.size();
  for (std::size_t i = 0; i < misses.size() && fatal == misses.size(); ++i) {
    if (misses[i].frameMs <= graceUntil) continue;
    graceUntil = misses[i].frameMs + 1000;
    if (--hearts == 0) fatal = i;
  }
  ASSERT_LT(fatal, misses.size());
  EXPECT_GT(misses.size(), 3u);  // some misses fell within a grace second
  EXPECT_GE(revive[0].frameMs, misses[fatal].frameMs);
  EXPECT_LE(revive[0].frameMs, misses[fatal].frameMs + 2 * kFrameMs);
  // The offer waits out its countdown (after the song's defeat clip, at most a few seconds).
  constexpr long long kCountdownMs = static_cast<long long>(RevivePanel::kCountdownSeconds * 1000);
  EXPECT_GE(over[0].frameMs, revive[0].frameMs + kCountdownMs);
  EXPECT_LE(over[0].frameMs, revive[0].frameMs + kCountdownMs + 4000);
  const ResultsRecord& r = *runner_->record();
  EXPECT_EQ(r.Bad_num, static_cast<int>(fatal + 1));
  EXPECT_EQ(r.Gold_num, 0);
  EXPECT_FALSE(GameManager::IsPlay);
}

// A sight that leaves a hold after its grade lets it go without a miss: the lane is released
// 100 ms after the note's time instead of at the end of its body.
TEST_F(PlayRun, AHoldLetGoEndsWithoutAMiss) {
  std::vector<NoteData> holds;
  PlayOptions o = Options("1002");
  o.inputFile = PlanScript("1002", {}, [&](const std::map<int, NoteData>& chart, std::vector<InputAction>& moves) {
    const SightLayout lanes;
    for (const auto& [i, n] : chart) {
      if (!n.Note_Who || n.Note_Continued < 400) continue;
      // Step to the side's other lane after the grade, and back before the next note can need it.
      const InputAction::Side side = n.Note_Type < 2 ? InputAction::Side::Left : InputAction::Side::Right;
      const int other = n.Note_Type ^ 1;
      moves.push_back({n.Note_Reach + 60, InputAction::Verb::Move, side, lanes.laneX[other], {}});
      moves.push_back({n.Note_Reach + 150, InputAction::Verb::Move, side, lanes.laneX[n.Note_Type], {}});
      holds.push_back(n);
    }
  });
  Start(o);
  ASSERT_TRUE(PlayToTheEnd());
  ASSERT_FALSE(holds.empty());
  for (const NoteData& n : holds) {
    const TraceLine* release = FirstAfter(ReleaseEvent(n.Note_Type), n.Note_Reach);
    ASSERT_NE(release, nullptr);
    EXPECT_GT(release->songMs, n.Note_Reach + GameConfig::NextNoteRech) << n.Index;
    EXPECT_LE(release->songMs, n.Note_Reach + GameConfig::NextNoteRech + 2 * kFrameMs) << n.Index;
  }
  EXPECT_TRUE(Trace(kMiss).empty());
  EXPECT_EQ(runner_->record()->Perfect_num, static_cast<int>(PlayerNotes().size()));
}

bool Has(const std::vector<TraceLine>& lines, std::string_view event) {
  return std::any_of(lines.begin(), lines.end(), [&](const TraceLine& t) { return t.event == event; });
}

// The tutorial waits on its start screen until the first touch, which begins the countdown. A
// missed note stops the field and the music, wobbles, rewinds the song to the note, slides the
// sight onto its lane and shows the tip; dragging the tip plays on from there, and the note is
// judged again, now under the sight.
TEST_F(PlayRun, TheTutorialStopsRewindsAndResumesByItsTip) {
  Start(Options("1001"));
  // The loading panel runs its start-up bar first: the terms count as not yet accepted.
  ASSERT_TRUE(StepUntil([&] { return runner_->paused(); }, 3000));
  for (int i = 0; i < 180; ++i) runner_->Step();
  EXPECT_FALSE(Has(Trace(), "GameSceneEvent.LoginNote"));
  EXPECT_TRUE(runner_->paused());
  EXPECT_EQ(engine::Time::timeScale(), 0);

  Touch({540, 960});
  ASSERT_TRUE(StepUntil([&] { return !runner_->paused(); }, 60)) << "the start screen stays after a touch";
  const auto started = Trace();
  EXPECT_TRUE(Has(started, "GameSceneEvent.LoginNote"));
  EXPECT_TRUE(Has(started, "DataEvent.DataRefresh"));
  EXPECT_FALSE(runner_->paused());
  EXPECT_EQ(engine::Time::timeScale(), 1);

  ASSERT_TRUE(StepUntil([&] { return !Trace("GameSceneEvent.MissBack").empty(); }));
  const TraceLine back = Trace("GameSceneEvent.MissBack")[0];
  const NoteData& missed = NoteAt(Chart(), back.index());
  EXPECT_TRUE(missed.Note_Who);
  EXPECT_TRUE(Trace(kMiss).empty());  // the tutorial does not count misses
  const auto stops = Trace("GameSceneEvent.GamePause");
  ASSERT_FALSE(stops.empty());
  const TraceLine& stop = stops.back();
  EXPECT_GT(stop.songMs, missed.Note_Reach + GameConfig::NextNoteRech);
  EXPECT_LE(stop.songMs, missed.Note_Reach + GameConfig::NextNoteRech + kFrameMs + 1);
  EXPECT_NEAR(back.frameMs - stop.frameMs, 1800, 2 * kFrameMs);  // two wobbles of 0.9 s
  EXPECT_FALSE(BigBox::ISMOVE);
  EXPECT_DOUBLE_EQ(SoundManager::SongTimeMs(), missed.Note_Reach);

  // The field slides back for a second, then the tip shows; the clock waits meanwhile.
  engine::GameObject* tip = BigBox::Instance->xinshoutip.Get();
  ASSERT_NE(tip, nullptr);
  ASSERT_TRUE(StepUntil([&] { return tip->activeInHierarchy(); }, 120));
  EXPECT_DOUBLE_EQ(SoundManager::SongTimeMs(), missed.Note_Reach);
  Touch(tip->GetComponent<engine::RectTransform>()->screenCenter(), 80);
  runner_->Step();
  runner_->Step();
  EXPECT_FALSE(tip->activeInHierarchy());
  EXPECT_TRUE(BigBox::ISMOVE);
  EXPECT_TRUE(Has(Trace(), "GameSceneEvent.GameResume"));
  ASSERT_TRUE(StepUntil([&] { return !Trace(kPerfect).empty(); }, 60));
  EXPECT_EQ(Trace(kPerfect)[0].index(), back.index());
}

// Autoplay closes the start screen itself and plays the tutorial through; the tutorial earns no
// stars and pays no coins.
TEST_F(PlayRun, AutoplayPlaysTheTutorialThrough) {
  Start(Options("1001", true));
  ASSERT_TRUE(PlayToTheEnd());
  const ResultsRecord& r = *runner_->record();
  EXPECT_EQ(r.Songname, "tutorial");
  EXPECT_EQ(r.Perfect_num, static_cast<int>(PlayerNotes().size()));
  EXPECT_EQ(r.Bad_num + r.Good_num, 0);
  EXPECT_EQ(r.stars, 0);
  EXPECT_EQ(r.Gold_num, 0);
  EXPECT_TRUE(Trace("GameSceneEvent.MissBack").empty());
}

// A pause stops frame time and the music: the countdown's delayed calls wait through it, the song
// clock stands still, and a touch or a key plays on as if nothing happened.
TEST_F(PlayRun, APauseFreezesTheCountdownAndTheSongClock) {
  Start(Options("1002", true));
  ASSERT_TRUE(StepUntil([&] { return Has(Trace(), "GameSceneEvent.LoginNote"); }));
  for (int i = 0; i < 90; ++i) runner_->Step();  // 1.5 s into the countdown
  engine::Input::InjectKeyPress("P");
  runner_->Step();
  runner_->Step();
  ASSERT_TRUE(runner_->paused());
  for (int i = 0; i < 600; ++i) runner_->Step();  // 10 s
  EXPECT_EQ(SoundManager::SongTimeMs(), 0);
  EXPECT_FALSE(AudioManager::Instance->audioDict.contains("count1"));
  Touch({540, 960});
  ASSERT_TRUE(StepUntil([&] { return Has(Trace(), "GameSceneEvent.SoundStart"); }));
  const long long paused =
      Trace("GameSceneEvent.GameResume")[0].frameMs - Trace("GameSceneEvent.GamePause").back().frameMs;
  EXPECT_GE(paused, 10000);
  const long long countdown =
      Trace("GameSceneEvent.SoundStart")[0].frameMs - Trace("GameSceneEvent.LoginNote")[0].frameMs;
  EXPECT_GT(countdown, 4000 + paused);
  EXPECT_LE(countdown, 4000 + paused + 3 * kFrameMs);

  ASSERT_TRUE(StepUntil([] { return SoundManager::SongTimeMs() >= 20000; }));
  engine::Input::InjectKeyPress("Space");
  runner_->Step();
  ASSERT_TRUE(runner_->paused());
  const double heldAt = SoundManager::SongTimeMs();
  const std::size_t pauses = Trace("GameSceneEvent.GamePause").size();
  for (int i = 0; i < 300; ++i) runner_->Step();
  EXPECT_EQ(SoundManager::SongTimeMs(), heldAt);
  EXPECT_GE(pauses, 2u);
  engine::Input::InjectKeyPress("Return");
  ASSERT_TRUE(StepUntil([&] { return !runner_->paused(); }, 60)) << "the pause stays after Return";
  runner_->Step();
  EXPECT_GT(SoundManager::SongTimeMs(), heldAt);
  ASSERT_TRUE(PlayToTheEnd());
  EXPECT_EQ(runner_->record()->Perfect_num, static_cast<int>(PlayerNotes().size()));
  EXPECT_EQ(runner_->record()->Bad_num, 0);
}

// Losing the window's focus pauses the run as the pause panel does, and coming back leaves it
// paused until the player plays on: no note passes while the player is away.
TEST_F(PlayRun, LosingFocusPausesTheRunUntilThePlayerPlaysOn) {
  Start(Options("1002", true));
  ASSERT_TRUE(StepUntil([] { return SoundManager::SongTimeMs() >= 15000; }));
  engine::Engine::SetApplicationPaused(true);
  runner_->Step();
  ASSERT_TRUE(runner_->paused());
  EXPECT_EQ(engine::Time::timeScale(), 0);
  const double heldAt = SoundManager::SongTimeMs();
  for (int i = 0; i < 600; ++i) runner_->Step();
  EXPECT_EQ(SoundManager::SongTimeMs(), heldAt);

  engine::Engine::SetApplicationPaused(false);
  for (int i = 0; i < 120; ++i) runner_->Step();
  EXPECT_TRUE(runner_->paused());
  EXPECT_EQ(SoundManager::SongTimeMs(), heldAt);
  engine::Input::InjectKeyPress("Return");
  ASSERT_TRUE(StepUntil([&] { return !runner_->paused(); }, 60)) << "the pause stays after Return";
  runner_->Step();
  EXPECT_GT(SoundManager::SongTimeMs(), heldAt);
  ASSERT_TRUE(PlayToTheEnd());
  EXPECT_TRUE(Trace(kMiss).empty());
  EXPECT_EQ(runner_->record()->Perfect_num, static_cast<int>(PlayerNotes().size()));
}

// A built-in test song of the glyph kind (catalogue entry 1004, the daybreak track) whose chart
// holds shadow and gold notes, in a resource folder that is the built one but for the song list
// and that chart.
class MarkedNotesRun : public PlayRun {
 protected:
  void SetUp() override {
    PlayRun::SetUp();
    const fs::path real = engine::Resources::Root(), root = dir_ / "resources";
    fs::create_directories(root / "GameData");
    fs::create_directories(root / "Songs" / "daybreak");
    for (const auto& entry : fs::directory_iterator(real))
      if (entry.path().filename() != "Songs" && entry.path().filename() != "GameData")
        fs::create_directory_symlink(entry.path(), root / entry.path().filename());
    fs::create_symlink(real / "GameData" / "Version.json", root / "GameData" / "Version.json");
    for (const char* clip : {"Instrumental.ogg", "Vocals.ogg"})
      fs::create_symlink(real / "Songs" / "daybreak" / clip, root / "Songs" / "daybreak" / clip);
    std::ofstream(root / "GameData" / "SongList.json")
        << R"([{"id": "1004", "scene": "scene1", "player2": "rival", "player1": "hero", "song": "daybreak",
                "isHot": 1, "isNew": 0, "heroSkin": 0, "mateSkin": 0, "tag": "glyph", "unlockType": "",
                "unlockNum": 0}])";
    std::ofstream(root / "Songs" / "daybreak" / "daybreak-easy.json")
        << R"({"song": {"song": "daybreak", "bpm": 120, "speed": 2.2, "notes": [
                {"playerSection": false, "entries": []},
                {"playerSection": true, "entries": [[2000, 0, 0], [2500, 0, 0, "ShadowNote"], [3000, 1, 0, "GoldNote"],
                                                    [3500, 2, 0], [4000, 2, 0, "ShadowNote"], [4500, 3, 0]]},
                {"playerSection": false, "entries": []}]}})";
    engine::Resources::SetRoot(root);
  }
  PlayOptions Marked(bool autoplay) {
    PlayOptions o = Options("1004", autoplay);
    o.difficulty = "-easy";
    return o;
  }
  int IndexAt(float reach) const {
    for (const auto& [i, n] : Chart())
      if (n.Note_Reach == reach) return i;
    return -1;
  }
};

// The bot steps aside from shadow notes and plays the rest, the gold note among them, Perfect.
TEST_F(MarkedNotesRun, AutoplayAvoidsShadowNotesAndPlaysGoldOnes) {
  Start(Marked(true));
  bool goldLooked = false;
  ASSERT_TRUE(PlayToTheEnd([&] {
    const NoteEntrance* spawner = NoteEntrance::Instance;
    for (const NoteObj* note : NoteEntrance::NoteList)
      if (spawner && note->GoldNote && note->OutPool && note->HeadImg)
        goldLooked = note->HeadImg->sprite == spawner->GoldSprites.at(static_cast<std::size_t>(note->Note_Type));
  }));
  EXPECT_TRUE(goldLooked);
  EXPECT_TRUE(Trace(kMiss).empty());
  const ResultsRecord& r = *runner_->record();
  EXPECT_EQ(r.Perfect_num, 4);
  EXPECT_EQ(r.Bad_num, 0);
}

// A sight left on the shadow notes' lanes plays them, and a played shadow note counts as a miss.
TEST_F(MarkedNotesRun, AShadowNotePlayedCountsAsAMiss) {
  PlayOptions o = Marked(false);
  o.inputFile = WriteFile("stay.input", "0 move left -285\n0 move right 130\n").string();
  Start(o);
  ASSERT_TRUE(PlayToTheEnd());
  std::set<int> missed;
  for (const TraceLine& miss : Trace(kMiss)) missed.insert(miss.index());
  EXPECT_EQ(missed, (std::set<int>{IndexAt(2500), IndexAt(3000), IndexAt(4000), IndexAt(4500)}));
  std::set<int> perfect;
  for (const TraceLine& p : Trace(kPerfect)) perfect.insert(p.index());
  EXPECT_EQ(perfect, (std::set<int>{IndexAt(2000), IndexAt(3500)}));
  EXPECT_EQ(runner_->record()->Bad_num, 4);
}

}  // namespace
}  // namespace game::test
