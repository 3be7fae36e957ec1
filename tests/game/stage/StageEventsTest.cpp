// The song's event rows on the stage: when they fire, what a revive and a retry do to them, and
// what each general-purpose named event does to a small stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "game/content/JsonSong.h"
#include "game/core/EventManager.h"
#include "game/core/RunState.h"
#include "game/play/AnimationRequests.h"
#include "game/play/BigBox.h"
#include "game/play/GameDataUI.h"
#include "tests/game/play/TestMusic.h"
#include "tests/game/stage/DirectorFixture.h"
#include "tests/game/stage/EventProbes.h"

namespace game::test {
namespace {

using FloatBus = EventManager<GameSceneEvent, float>;
using SceneBus = EventManager<GameSceneEvent>;
using engine::Color;
using engine::GameObject;

// Builds a row for the named-event path. The first argument of the event travels in thingname and
// the second in targetname, and a field not set here keeps the default of SongData.
SongData Row(float startMs, std::string name, std::string first = "", std::string second = "") {
  SongData row;
  row.startTime = startMs;
  row.assetsName = std::move(name);
  row.thingname = std::move(first);
  row.targetname = std::move(second);
  return row;
}

// Builds a row for the numbered path, which is told apart by eventtype and not by a name. It
// carries no end time, so a test that needs a span sets endTime itself.
SongData TypedRow(float startMs, int type, std::string enemy = "") {
  SongData row;
  row.startTime = startMs;
  row.eventtype = type;
  row.PlayerEnemy = std::move(enemy);
  return row;
}

// The fixture stage with what the named events act on: the colour layers, two lyric boxes, the
// stage canvas with a picture, and a partner look on the opponent's machine.
std::string EventStage(const std::string& extra = "") {
  // The stage is made by editing the text of the shared fixture, so each edit below depends on the
  // exact spelling and spacing that StageJson writes.
  std::string json = StageJson("events", true, true, true, false);
  // A replace of length 0 is an insertion: the partner entry goes directly in front of the
  // "BgGround" key. If that key were renamed, find would return npos and replace would throw.
  json.replace(json.find(R"("BgGround")"), 0, R"("Matecontro": ["stagemate_sprite"], )");
  // The 16 is the length of the searched text {"name": "text"}, so the whole object is swapped for
  // one with a renderer. Just the first match is changed; the text of Word2 gets its own renderer
  // below.
  json.replace(json.find(R"({"name": "text"})"), 16, R"({"name": "text", "components": [{"type": "TextRenderer"}]})");
  // Drops the last two characters, the closing ]} of the child list and the root, so that more
  // children can follow. The return line puts them back after extra, which is why a non-empty
  // extra has to begin with a comma.
  json.erase(json.size() - 2);
  return json + R"(,
    {"name": "Mask1", "components": [{"type": "SpriteRenderer", "color": [1, 1, 1, 0]}]},
    {"name": "Mask2", "components": [{"type": "SpriteRenderer", "color": [0, 0, 0, 0]}]},
    {"name": "Word2", "children": [{"name": "box", "children": [{"name": "text", "components": [{"type": "TextRenderer"}]}]}]},
    {"name": "Canvas", "components": [{"type": "CanvasGroup", "alpha": 0}],
     "children": [{"name": "pic", "components": [{"type": "CanvasGroup", "alpha": 0}]}]})" + extra + "]}";
}

// A stage built for song `id` with `rows` as its event rows.
struct EventScene {
  StageScene scene;
  std::shared_ptr<SongData> song;
  // Order matters here: the table is emptied, the rows are stored, and only then is the stage
  // built, because the numbered rows are timed from the set-up and must be in place by then.
  EventScene(const std::string& id, std::vector<SongData> rows, const std::string& stage = "scene2",
             const std::string& extra = "") {
    JsonSong::Reset();
    JsonSong::eventdatadic[id] = std::move(rows);
    song = StageScene::Song(id, stage, "rival");
    scene.Build(song, EventStage(extra));
  }
  // The row table is static and outlives the scene, so it is emptied again to keep these rows out
  // of the next scene or test.
  ~EventScene() { JsonSong::Reset(); }
  GameObject* Stage(const std::string& path) const { return scene.Stage(path); }
  Color ColourOf(const std::string& path) const {
    return Must(Stage(path)->GetComponent<engine::SpriteRenderer>())->color;
  }
  float GroupAlpha(const std::string& path) const {
    return Must(Stage(path)->GetComponent<engine::CanvasGroup>())->alpha;
  }
  // Gives the name of the controller the animator is running, or an empty string both when there
  // is no animator and when the animator has no controller. A failed comparison then prints a name
  // instead of crashing.
  std::string Controller(const std::string& path) const {
    const engine::Animator* animator = Stage(path)->GetComponent<engine::Animator>();
    const engine::AnimatorController* controller =
        animator != nullptr ? animator->runtimeAnimatorController().get() : nullptr;
    return controller != nullptr ? controller->name() : "";
  }
  // Hands the event straight to the director, with no row and no waiting, so the named-event tests
  // see its effect without the schedule taking part.
  void Play(const std::string& name, const std::string& first = "", const std::string& second = "") {
    scene.director->StoryEvents(0, "", name, first, second);
  }
};

// ---- Scheduling ----

TEST(StageEventSchedule, NamedRowsFireAtTheirTimesAndARevivePlaysOnlyTheRowsAhead) {
  // The three rows cover a row fired before the revive, one exactly at the revive point and one
  // after it. The two shakes share a name, so they are told apart by the running count.
  EventScene events("1144", {Row(2000, "Screen Shake"), Row(4000, "Reactor Beep"), Row(5000, "Screen Shake")});
  auto* music = testing::TestMusic::Create();
  Posts posts;
  SceneBus::PostNotification(GameSceneEvent::SoundStart, nullptr);
  // The checks bracket the due time: nothing at 1.95 s, one shake by 2.05 s. A row that fires
  // early fails the first check and one that fires late fails the second.
  events.scene.driver.RunFor(1.95);
  EXPECT_TRUE(posts.seen.empty());
  events.scene.driver.RunFor(0.1);
  EXPECT_EQ(posts.Count(GameSceneEvent::Shake), 1) << "the 2000 ms row, 2 s after the music start";

  SceneBus::PostNotification(GameSceneEvent::Revive, nullptr);  // the player fails at 4000 ms
  // By now 2.05 s have passed, so four more seconds reach 6.05 s. That is beyond both the 4000 ms
  // and the 5000 ms row, and either would show up here if it were still waiting.
  events.scene.driver.RunFor(4);
  EXPECT_EQ(posts.seen.size(), 1u) << "a revive drops every row not yet fired";

  // The song time has to be set before ReviveSuccess is posted, since the rows still ahead are
  // worked out from where the music stands.
  music->SetSongTime(4.0);
  SceneBus::PostNotification(GameSceneEvent::ReviveSuccess, nullptr);
  // The remaining row is due after (5000 - 4000) ms + 500 ms = 1500 ms, so the checks sit at 1.45
  // s and 1.55 s.
  events.scene.driver.RunFor(1.45);
  EXPECT_EQ(posts.Count(GameSceneEvent::Shake), 1);
  events.scene.driver.RunFor(0.1);
  EXPECT_EQ(posts.Count(GameSceneEvent::Shake), 2) << "5000 ms comes 1.5 s after the revive (4000 ms + 0.5 s)";
  // The extra five seconds give a wrongly kept beep time to appear before its absence is checked.
  events.scene.driver.RunFor(5);
  EXPECT_EQ(posts.Count(GameSceneEvent::ReactorBeep), 0) << "the row at the revive point itself is not replayed";
  engine::Object::DestroyImmediate(music->gameObject());
}

// Each case has its own block, so its scene is torn down and the row table emptied before the next
// song is set up.
TEST(StageEventSchedule, ARetryDropsTheRowsAndSongsWithoutNamedRowsScheduleNone) {
  {
    EventScene events("1144", {Row(500, "Screen Shake")});
    Posts posts;
    SceneBus::PostNotification(GameSceneEvent::SoundStart, nullptr);
    // The retry comes before any frame has run, so the 500 ms row is scheduled but not yet due.
    // Running a full second then shows that it was cancelled and not merely late.
    SceneBus::PostNotification(GameSceneEvent::AgainGame, nullptr);
    events.scene.driver.RunFor(1);
    EXPECT_TRUE(posts.seen.empty());
  }
  {
    EventScene events("1012", {Row(500, "Screen Shake")});  // an early song reads no named rows
    Posts posts;
    SceneBus::PostNotification(GameSceneEvent::SoundStart, nullptr);
    events.scene.driver.RunFor(1);
    EXPECT_TRUE(posts.seen.empty());
  }
  {
    EventScene events("1180", {Row(500, "Screen Shake")});  // chart entries: scheduled once rows exist
    Posts posts;
    SceneBus::PostNotification(GameSceneEvent::SoundStart, nullptr);
    events.scene.driver.RunFor(0.6);
    EXPECT_EQ(posts.Count(GameSceneEvent::Shake), 1);
  }
}

// The typed rows count from the stage set-up, 4 s before the music: after a revive at 3000 ms of
// music the row at 6000 ms (2000 ms of music) has fired and stays fired, and the rows at 9000 ms
// and 12000 ms come 2 s and 5 s later.
TEST(StageEventSchedule, OldStyleRowsCountFromTheSetUpAcrossARevive) {
  EventScene events("1067", {TypedRow(6000, 4), TypedRow(9000, 4), TypedRow(12000, 4)});
  auto* music = testing::TestMusic::Create();
  Posts posts;
  // No SoundStart is posted in this test: the clock of these rows has been running since the scene
  // was built, and 6.05 s is just past the first row.
  events.scene.driver.RunFor(6.05);
  EXPECT_EQ(posts.Count(GameSceneEvent::Shake), 1);
  SceneBus::PostNotification(GameSceneEvent::Revive, nullptr);
  // Ten more seconds reach 16.05 s after the set-up, beyond the rows at 9000 ms and 12000 ms, so
  // an unchanged count means both were dropped.
  events.scene.driver.RunFor(10);
  EXPECT_EQ(posts.Count(GameSceneEvent::Shake), 1) << "dropped on the revive";

  // 3.0 s of music is 3000 + 4000 = 7000 ms on the clock of the rows. The row at 9000 ms is then 2
  // s away and the one at 12000 ms is 5 s away.
  music->SetSongTime(3.0);
  SceneBus::PostNotification(GameSceneEvent::ReviveSuccess, nullptr);
  events.scene.driver.RunFor(1.95);
  EXPECT_EQ(posts.Count(GameSceneEvent::Shake), 1) << "the row before the revive point is not replayed";
  events.scene.driver.RunFor(0.1);
  EXPECT_EQ(posts.Count(GameSceneEvent::Shake), 2);
  // This brings the time since the revive to 1.95 + 0.1 + 3 = 5.05 s, just past the last row.
  events.scene.driver.RunFor(3);
  EXPECT_EQ(posts.Count(GameSceneEvent::Shake), 3);
  engine::Object::DestroyImmediate(music->gameObject());
}

TEST(StageEventSchedule, OldStyleRowTypes) {
  {
    EventScene events("1067", {TypedRow(100, 2)}, "scene38");  // the stage cue fades the mask in and leaves it
    // The cue comes at 100 ms, so this looks 0.5 s into the effect, when the fade to full opacity
    // is over.
    events.scene.driver.RunFor(0.6);
    EXPECT_NEAR(events.ColourOf("Mask").a, 1, 0.02f);
  }
  {
    EventScene events("1067", {TypedRow(100, 2)});  // elsewhere it pulses and goes back
    // This is 0.3 s after the cue, with the mask near 0.6. The next check, 0.6 s after the cue,
    // finds it back at 0.
    events.scene.driver.RunFor(0.4);
    EXPECT_NEAR(events.ColourOf("Mask").a, 0.6f, 0.05f);
    events.scene.driver.RunFor(0.3);
    EXPECT_NEAR(events.ColourOf("Mask").a, 0, 0.02f);
  }
  {
    LogLines log;
    EventScene events("1067", {TypedRow(100, 3, "SmokerTrans"), TypedRow(200, 5), TypedRow(300, 3, "ghost")});
    // Stops between the rows at 100 ms and 200 ms, so the look seen here comes from the first row
    // alone.
    events.scene.driver.RunFor(0.15);
    // A numbered row looks for its name with _assets_sprite appended, whereas the Change Character
    // event appends _sprite.
    EXPECT_EQ(events.Controller("ot"), "SmokerTrans_assets_sprite");
    events.scene.driver.RunFor(0.3);
    EXPECT_TRUE(log.Has({"1067", "type 3", "ghost"})) << "a missing look is named, and the run goes on";
  }
}

// The costume timeline: a vignette darkening, then costume changes from start to end, the looks of
// the change named by the second row and loaded from the stage bundle. It counts from the set-up.
TEST(StageEventSchedule, CostumeTimelineAcrossARevive) {
  // This test builds its stage by hand because the costume looks must come from a packed bundle,
  // which EventScene does not provide.
  StageScene scene;
  JsonSong::Reset();
  // The last row names no look for either player. It reuses those of the second row, which is why
  // the smoke look is expected again after the revive.
  SongData vignetteRow = TypedRow(500, 2), change = TypedRow(1000, 3, "smoke"), later = TypedRow(6000, 3);
  change.endTime = 2000;
  change.PlayerHero = "herosmoke";
  later.endTime = 7000;
  JsonSong::eventdatadic["1033"] = {vignetteRow, change, later};
  auto song = StageScene::Song("1033", "scene5", "rival");
  song->Player1 = "hero";
  const std::string people = "Assets/Textures/People/scene5/rival/";
  // The bundle holds the two everyday looks under short names and the two costume looks under full
  // asset paths. The paths must match what is built from stage, opponent and look name, or the
  // change finds nothing.
  PackBundle(scene.cache.path() / "scene5_rival", "scene5_rival", R"({"name": "scene5_rival", "children": [
      {"name": "rival", "components": [{"type": "SpriteRenderer"}, {"type": "Animator", "controller": "rival_look"}]},
      {"name": "hero", "components": [{"type": "SpriteRenderer"}, {"type": "Animator", "controller": "hero_look"}]},
      {"name": "Mask", "components": [{"type": "SpriteRenderer", "color": [0, 0, 0, 0]}]},
      {"name": "vignette", "components": [{"type": "SpriteRenderer", "color": [0, 0, 0, 0]}]}]})",
             {"rival_look", "hero_look", people + "smoke_assets-Generated.controller",
              people + "herosmoke_assets-Generated.controller"});
  // The song is made current and its bundle loaded before AddBg builds the stage from it, and
  // AddBg also starts the clock that the rows count from.
  RunState::curSong = song;
  DataManager::ABLoadAssets(*song);
  scene.director->AddBg(song);
  auto* music = testing::TestMusic::Create();
  const auto look = [&](const std::string& who) {
    const engine::Animator* animator = scene.Stage(who)->GetComponent<engine::Animator>();
    const engine::AnimatorController* controller =
        animator != nullptr ? animator->runtimeAnimatorController().get() : nullptr;
    return controller != nullptr ? controller->name() : "";
  };
  const auto colour = [&](const std::string& path) {
    return Must(scene.Stage(path)->GetComponent<engine::SpriteRenderer>())->color;
  };

  scene.driver.RunFor(0.85);
  ExpectColour(colour("vignette"), Color::Black(), "the vignette darkens at 500 ms");
  // The change starts at 1000 ms and ends at 2000 ms. The checks at 1.15 s and 2.15 s each leave
  // 150 ms for the swap and the mask to finish.
  scene.driver.RunFor(0.3);  // 1.15 s
  EXPECT_EQ(look("rival"), people + "smoke_assets-Generated.controller");
  EXPECT_EQ(look("hero"), people + "herosmoke_assets-Generated.controller");
  ExpectColour(colour("Mask"), Color::Black(), "the change darkens the stage");
  scene.driver.RunFor(1);  // 2.15 s
  EXPECT_EQ(look("rival"), "rival_look");
  EXPECT_EQ(look("hero"), "hero_look");
  ExpectColour(colour("Mask"), {0, 0, 0, 0.3f}, "and its end leaves a shade");

  scene.driver.RunFor(3.5);  // 5.65 s after the set-up, 1650 ms of music
  SceneBus::PostNotification(GameSceneEvent::Revive, nullptr);
  // Cleared by hand so that a second darkening would be visible; left black, the last check could
  // not tell a replay from the old colour.
  Must(scene.Stage("vignette")->GetComponent<engine::SpriteRenderer>())->color = Color::Clear();
  scene.driver.RunFor(3);
  EXPECT_EQ(look("rival"), "rival_look") << "dropped on the revive";
  // 1.8 s of music is 5800 ms after the set-up, so the last change begins 200 ms from now, within
  // the 0.25 s that follow.
  music->SetSongTime(1.8);
  SceneBus::PostNotification(GameSceneEvent::ReviveSuccess, nullptr);
  scene.driver.RunFor(0.25);
  EXPECT_EQ(look("rival"), people + "smoke_assets-Generated.controller") << "6000 ms of the set-up is 2000 ms of music";
  // 5800 + 250 + 1000 = 7050 ms, just past the endTime of 7000 ms, so the everyday look must be
  // back.
  scene.driver.RunFor(1);
  EXPECT_EQ(look("rival"), "rival_look");
  ExpectColour(colour("vignette"), Color::Clear(), "the vignette is not darkened again");
  engine::Object::DestroyImmediate(music->gameObject());
  JsonSong::Reset();
}

// ---- The named events ----

struct NamedCase {
  // One row of the table test: the song, the event and its two arguments, followed by what must
  // come of it. The song matters because the same event can act differently from song to song.
  std::string song, name, first, second;
  // The notifications expected at once, in order, each with its value. An empty list is a check
  // too: the event must post nothing.
  std::vector<std::pair<GameSceneEvent, float>> posts{};
  double after = 0;       // then, after this long,
  std::string object{};   // this layer (or group, when `group`) has
  Color colour{};         // this colour (groups: alpha only)
  bool group = false;
};

TEST(StageNamedEvents, EachGeneralEventOnAFixtureStage) {
  using enum GameSceneEvent;
  const Color white = Color::White(), black = Color::Black(), clear = Color::Clear(), clearWhite{0, 0, 0, 0};
  // Similar events differ in small ways that the table pins down. Extra Cam Zoom posts twice its
  // argument (0.015 gives 0.03) while Add Camera Zoom passes 0.05 on unchanged. HUD Fade turns 0
  // into 1 while HideUI keeps 0 as 0. The last row shows that names are case-sensitive.
  const std::vector<NamedCase> cases = {
      {"1144", "HUD Fade", "0", "", {{HudFade, 1}}},
      {"1144", "HUD Fade", "1", "", {{HudFade, 0}}},
      {"1144", "HUD Fade", "7", "", {}},
      {"1144", "HideUI", "0", "", {{HudFade, 0}}},
      {"1144", "HideUI", "1", "", {{HudFade, 1}}},
      {"1144", "Ocultar HUD", "0", "", {{HudFade, 0}}},
      {"1144", "Ocultar HUD", "2", "", {{HudFade, 1}}},
      {"1144", "Ocultar HUD", "1", "", {}},
      {"1144", "Extra Cam Zoom", "0.015", "", {{Camera_Add, 0.03f}}},
      {"1144", "Extra Cam Zoom", "-1", "", {{Camera_Return, kNoValue}}},
      {"1144", "Extra Cam Zoom", "", "", {{Camera_Extra, 0.1f}}},
      {"1144", "Add Camera Zoom", "0.05", "", {{Camera_Add, 0.05f}}},
      {"1144", "Add Camera Zoom", "", "", {{Camera_Add_null, 0.1f}}},
      {"1144", "Add Camera Zoom", "", "0.05", {}},
      {"1171", "Add Camera Zoom", "0.05", "0.02", {{Camera_Add_null, 0.1f}}},
      {"1180", "Set Cam Zoom", "0.2", "0.2", {{Camera_Add_null, 0.1f}}, 0.3, "Mask", clear},
      {"1144", "Set Cam Zoom", "0.2", "0.2", {}, 0.2, "Mask", black},
      {"1144", "Screen Shake", "", "", {{Shake, kNoValue}}},
      {"1144", "Reactor Beep", "", "", {{ReactorBeep, kNoValue}}},
      {"1144", "flash", "", "", {}, 0.2, "Mask", {0.7f, 0.7f, 0.7f, 0.7f}},
      {"1144", "flash", "", "", {}, 0.45, "Mask", clearWhite},
      {"1144", "Flash Camera", "", "", {}, 0.5, "Mask", white},
      {"1144", "Flashes Camera", "0.3", "", {}, 0.3, "Mask", white},
      {"1144", "Black flash", "0.5", "", {}, 0.6, "Mask", clear},
      {"1144", "Black flash", "1000", "", {{HudFade, 0}}, 0.02, "Mask", black},
      {"1144", "Light", "0.5", "", {}, 0.6, "Mask", clearWhite},
      {"1171", "Light", "0.5", "", {}, 0.1, "Mask1", white},
      {"1144", "Victory Darkness", "on", "", {}, 0.25, "Mask", black},
      {"1144", "Victory Darkness", "off", "", {}, 0.25, "Mask", clear},
      {"1144", "BlackMaskScene", "", "", {}, 0.55, "Mask", {0, 0, 0, 1}},
      {"1144", "Pulse Lights", "4", "", {}, 1.05, "Mask", {0, 0, 0, 0.4f}},
      {"1144", "Pulse Lights", "4", "", {}, 1.05, "bg", {1, 1, 1, 0}},
      {"1144", "Hide Hud", "1", "", {{HudFade, 0}}, 14.05, "hero", {1, 1, 1, 0.1f}},
      {"1144", "Hide Hud", "1", "", {{HudFade, 0}}, 18.05, "Mask2", black},
      {"1144", "Game Flash", "", "", {}, 0.3, "Canvas", {0, 0, 0, 1}, true},
      {"1144", "Game Flash", "", "", {}, 0.45, "Canvas", {0, 0, 0, 0}, true},
      {"1144", "Image Flash", "pic", "0.4", {}, 0.4, "pic", {0, 0, 0, 1}, true},
      {"1144", "No Such Event", "1", "1", {}, 0.5, "Mask", clear},
      {"1144", "hud fade", "0", "", {}},
  };
  for (const NamedCase& c : cases) {
    // A new stage for each case keeps the colours and running fades of one event out of the next.
    // The row list is empty, so nothing but the Play call acts on it.
    EventScene events(c.song, {});
    Posts posts;
    events.Play(c.name, c.first, c.second);
    const std::string what = c.song + " \"" + c.name + "\" \"" + c.first + "\" \"" + c.second + "\"";
    // The sizes must agree before the loop indexes both lists, so this is an ASSERT, which ends
    // the whole test and not just this case.
    ASSERT_EQ(posts.seen.size(), c.posts.size()) << what;
    for (std::size_t i = 0; i < c.posts.size(); ++i) {
      EXPECT_EQ(posts.seen[i].first, c.posts[i].first) << what;
      EXPECT_NEAR(posts.seen[i].second, c.posts[i].second, 1e-5f) << what;
    }
    if (c.object.empty()) continue;
    // The time is counted from the event, so two cases with the same event and different delays
    // sample one effect at two moments, such as flash at 0.2 s and at 0.45 s.
    events.scene.driver.RunFor(c.after);
    // The table gives the picture by its short name, but it is a child of Canvas and has to be
    // looked up by its full path.
    GameObject* object = c.object == "pic" ? events.Stage("Canvas/pic") : events.Stage(c.object);
    ASSERT_NE(object, nullptr) << what;
    // A canvas group has no colour of its own, so just the alpha of the expected colour is used
    // for it.
    if (c.group) EXPECT_NEAR(Must(object->GetComponent<engine::CanvasGroup>())->alpha, c.colour.a, 0.05f) << what;
    else ExpectColour(Must(object->GetComponent<engine::SpriteRenderer>())->color, c.colour, what);
  }
}

TEST(StageNamedEvents, CharactersChangeLooksAndPlayPoses) {
  {
    EventScene events("1144", {});
    events.Play("Change Character", "Hero", "hero2");
    EXPECT_EQ(events.Controller("hero"), "hero2_sprite");
    // The target can be given as a word or a digit: here 1 stands for the opponent, and further
    // down 0 stands for the player.
    events.Play("Change Character", "1", "SmokerTrans");
    EXPECT_EQ(events.Controller("ot"), "SmokerTrans_sprite");
    events.Play("Change Character", "Mate", "stagemate");
    EXPECT_EQ(events.Controller("mate"), "stagemate_sprite");
    LogLines log;
    events.Play("Change Character", "rival", "ghost");
    EXPECT_EQ(events.Controller("ot"), "SmokerTrans_sprite") << "an opponent look the stage lacks changes nothing";
    // The failed change must leave the earlier hero2 look in place, and the log line must name the
    // song, the event and the missing look.
    events.Play("Change Character", "0", "phantom");
    EXPECT_EQ(events.Controller("hero"), "hero2_sprite");
    EXPECT_TRUE(log.Has({"1144", "Change Character", "phantom"}));

    events.Play("Play Animation", "Start", "hero");
    // For the player the event sets the pose request of the machine as well as playing the state.
    // For the opponent, below, the state plays while the request keeps its value of 8.
    EXPECT_EQ(Hero_Anmition::Self_AnmiType, 9);
    EXPECT_TRUE(Must(events.Stage("hero")->GetComponent<engine::Animator>())->GetCurrentAnimatorStateInfo(0).IsName("Start"));
    events.Play("Play Animation", "Start", "Rival");
    EXPECT_EQ(Rival_Anmition::Other_AnmiType, 8) << "the opponent's machine leaves the pose alone";
    EXPECT_TRUE(Must(events.Stage("ot")->GetComponent<engine::Animator>())->GetCurrentAnimatorStateInfo(0).IsName("Start"));
  }
  {
    EventScene events("1161", {});  // this song's partner enters and takes its place on its cues
    // Switched off first, so that finding it active after the cue proves that the cue brought the
    // partner in.
    events.Stage("mate")->SetActive(false);
    events.Play("Play Animation", "anim1", "Mate");
    EXPECT_TRUE(events.Stage("mate")->activeSelf());
    events.Play("Play Animation", "anim2", "Mate");
    const engine::Vec3 p = events.Stage("mate")->transform()->localPosition;
    EXPECT_NEAR(p.x, -1.55f, 1e-5f);
    EXPECT_NEAR(p.y, -0.55f, 1e-5f);
  }
}

TEST(StageNamedEvents, LyricsShowTheirTextInTheirColours) {
  EventScene events("1144", {});
  // Looks the renderer up anew at each call, by the box, then its child, then the text, so both
  // lyric boxes can share it.
  const auto text = [&](const std::string& box) {
    return events.Stage(box + "/box/text")->GetComponent<engine::TextRenderer>();
  };
  events.Play("Lyrics", "hello", "ace");
  EXPECT_TRUE(events.Stage("Word")->activeSelf());
  EXPECT_EQ(text("Word")->text(), "hello");
  ExpectColour(text("Word")->color, {1, 0.384f, 0.231f, 1}, "ace");
  // The second argument may be a colour name or six hex digits without a leading #, and this line
  // writes to Word2 while Lyrics writes to Word.
  events.Play("Second Lyric Line", "there", "00FF00");
  ExpectColour(text("Word2")->color, {0, 1, 0, 1}, "hex digits");
  events.Play("Lyrics", "", "");
  EXPECT_FALSE(events.Stage("Word")->activeSelf()) << "an empty line hides the box";
  events.Play("Clear Lyrics");
  EXPECT_FALSE(events.Stage("Word2")->activeSelf());

  // Here the second argument is the time on screen in seconds, not a colour.
  events.Play("subtitules2", "one", "0.5");
  events.scene.driver.RunFor(0.3);
  events.Play("subtitules2", "two", "0.5");  // restarts the hiding
  // 0.6 s after the first line and 0.3 s after the second. The hiding set by the first was due at
  // 0.5 s, so the box is still up only because the second line replaced it.
  events.scene.driver.RunFor(0.3);
  EXPECT_TRUE(events.Stage("Word")->activeSelf());
  EXPECT_EQ(text("Word")->text(), "two");
  // Now 0.6 s after the second line, past its own 0.5 s, so the box is gone.
  events.scene.driver.RunFor(0.3);
  EXPECT_FALSE(events.Stage("Word")->activeSelf());
}

TEST(StageNamedEvents, LyricColoursAndHexColours) {
  LogLines log;
  // The first seven entries are names with a fixed colour and 102030 is read as hex digits. The
  // last two are neither, one being no known name and the other having letters outside the hex
  // range, and both fall back to white.
  const struct {
    std::string name;
    Color colour;
  } cases[] = {
      {"rival", {0xBB / 255.0f, 0, 1, 1}},     {"hero", {0, 0xE8 / 255.0f, 1, 1}},
      {"protagonist", {0, 0xE8 / 255.0f, 1, 1}}, {"mate", {1, 0, 0x76 / 255.0f, 1}},
      {"kid", {0x98 / 255.0f, 0x98 / 255.0f, 0x98 / 255.0f, 1}}, {"gourd", {0xBF / 255.0f, 0x56 / 255.0f, 0, 1}},
      {"ace", {1, 0x62 / 255.0f, 0x3B / 255.0f, 1}}, {"102030", {0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f, 1}},
      {"banana", Color::White()}, {"GG0000", Color::White()},
  };
  for (const auto& c : cases) ExpectColour(BGManager::LyricColor(c.name), c.colour, c.name);
  // Checked once after the loop, so it shows that a bad colour was reported but not which of the
  // entries reported it.
  EXPECT_TRUE(log.Has({"Invalid hex color format"}));
  // HexToColor itself insists on the leading # and gives white without it, unlike LyricColor,
  // which accepts bare digits.
  ExpectColour(BGManager::HexToColor("#FF623B"), {1, 0.384f, 0.231f, 1}, "#FF623B");
  ExpectColour(BGManager::HexToColor("FF623B"), Color::White(), "no #");
}

// ---- The songs' per-frame stage effects ----

// A run in play on a built stage, the music at `seconds` of a clip of `length`; the director's own light
// layer drawn as the play screen draws it.
struct PlayingScene {
  // Declared first and so destroyed last: the destructor body removes the music while the stage
  // still exists.
  EventScene events;
  testing::TestMusic* music = nullptr;
  engine::SpriteRenderer* light = nullptr;
  PlayingScene(const std::string& id, const std::string& stage, double seconds, const std::string& extra = "",
               double length = 40)
      : events(id, {}, stage, extra) {
    // This Mask hangs under the director's background and is looked up there, not through Stage.
    // It starts red with alpha 0, so a rise in alpha can only come from the effect under test.
    light = events.scene.background->transform()->Find("Mask")->gameObject()->AddComponent<engine::SpriteRenderer>();
    light->color = {1, 0, 0, 0};
    music = testing::TestMusic::Create(length);
    music->SetSongTime(seconds);
    // Both flags are global. They are raised last, once stage, light and music are ready, and the
    // destructor lowers them so that later tests do not start in play.
    RunState::IsPlay = true;
    BigBox::ISMOVE = true;
  }
  ~PlayingScene() {
    RunState::IsPlay = false;
    BigBox::ISMOVE = false;
    // A test may change this shared value, so it is set to 4 again whatever the test left behind.
    GameDataUI::otherValue = 4;
    engine::Object::DestroyImmediate(music->gameObject());
  }
  void Run(double seconds) { events.scene.driver.RunFor(seconds); }
};

// The lowest and the highest of `value` over `seconds` of frames.
template <class F>
std::pair<float, float> Range(PlayingScene& play, double seconds, F value) {
  // Starts from the value before the first frame, so the present state counts towards the range as
  // well.
  std::pair<float, float> range{value(), value()};
  // Counts 60 frames to the second, so 1.5 s gives 90 steps, with the value sampled after each one
  // and short peaks not missed.
  for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
    play.events.scene.driver.Step();
    range.first = std::min(range.first, value());
    range.second = std::max(range.second, value());
  }
  return range;
}

TEST(StageFrameEffects, TheRedLightShowPulsesFromHalfTheSongAndRestartsAfterARevive) {
  {
    // The clip is 40 s long by default and its half is at 20 s, so 19 s lies before the show and
    // the 21 s used below lies after it.
    PlayingScene play("1030", "scene8", 19);  // before half the song: no show
    play.Run(3);
    EXPECT_EQ(play.light->color.a, 0);
  }
  PlayingScene play("1030", "scene8", 21);
  const auto alpha = [&] { return play.light->color.a; };
  // The highest alpha must be exactly 0 across the whole stretch, which shows that the pulsing
  // does not begin early.
  EXPECT_EQ(Range(play, 1.9, alpha).second, 0) << "2 s of delay";
  const auto pulses = Range(play, 1.5, alpha);
  EXPECT_NEAR(pulses.second, 0.3f, 0.02f);
  EXPECT_NEAR(pulses.first, 0, 0.02f);

  SceneBus::PostNotification(GameSceneEvent::Revive, nullptr);
  // The revive may catch the light at any brightness, so the value is noted and both ends of the
  // range must equal it exactly.
  const float held = alpha();
  EXPECT_EQ(Range(play, 3, alpha), std::make_pair(held, held)) << "a revive stops the pulsing";
  SceneBus::PostNotification(GameSceneEvent::ReviveSuccess, nullptr);
  // The stopped light keeps its last alpha, which would spoil the next check. With it set to 0,
  // that check shows the 2 s delay running afresh.
  play.light->color.a = 0;
  EXPECT_EQ(Range(play, 1.9, alpha).second, 0);
  EXPECT_NEAR(Range(play, 1, alpha).second, 0.3f, 0.02f) << "and it starts again once the revive succeeds";
}

TEST(StageFrameEffects, TheBallBouncesAndTheOpponentRisesWithHealth) {
  {
    // The extra child is spliced into the child list of the stage, hence the comma in front.
    PlayingScene play("1034", "scene15", 1, R"(, {"name": "Ball"})");
    const auto scale = [&] { return play.events.Stage("Ball")->transform()->localScale.x; };
    // The ball shrinks to 0.43 of its size within the first 0.6 s, and the next 0.3 s see it
    // return to full size.
    EXPECT_NEAR(Range(play, 0.6, scale).first, 0.43f, 0.01f);
    EXPECT_NEAR(Range(play, 0.3, scale).second, 1, 0.01f) << "and back";
  }
  {
    PlayingScene play("1030", "scene8", 1);
    GameDataUI::otherValue = 0.9f;
    play.Run(1.1);
    // The height follows the distance of the value from one half: (0.9 - 0.5) * 3.5 = 1.4, and
    // further down (0.1 - 0.5) * 3.5 = -1.4. The 1.1 s run gives the move time to arrive.
    EXPECT_NEAR(play.events.Stage("ot")->transform()->position().y, 0.4f * 3.5f, 0.02f);
    GameDataUI::otherValue = 0.1f;
    play.Run(1.1);
    EXPECT_NEAR(play.events.Stage("ot")->transform()->position().y, -0.4f * 3.5f, 0.02f);
  }
}

TEST(StageFrameEffects, ShowTimesDarkenTheBlackLayerOnceAndTheFinaleEndsInTheShowPose) {
  const std::string blackLayer =
      R"(, {"name": "BlackLayer", "components": [{"type": "SpriteRenderer", "color": [0, 0, 0, 0]}]})";
  PlayingScene play("1039", "scene20", 27, blackLayer, 120);
  play.Run(0.55);
  ExpectColour(play.events.ColourOf("BlackLayer"), Color::Black(), "darkened at 27000 ms");
  // Made clear by hand so that a second darkening within the same show time would be seen; a layer
  // left black would hide it.
  Must(play.events.Stage("BlackLayer")->GetComponent<engine::SpriteRenderer>())->color = Color::Clear();
  play.Run(1);
  EXPECT_EQ(play.events.ColourOf("BlackLayer").a, 0) << "once: the show time holds for 4 s after the darkening";

  std::vector<int> focus;  // the opponent's pose request when the camera turns to it
  Listener* probe = engine::GameObject::Create("focus")->AddComponent<Listener>();
  // The handler stores the pose at the moment of the notification, so the test also checks the
  // order: the pose must be requested before the camera is told to turn.
  SceneBus::AddListener(GameSceneEvent::Note_Belong_Other, probe,
                        [&](engine::Component*) { focus.push_back(Rival_Anmition::Other_AnmiType); });
  play.music->SetSongTime(90);
  play.Run(4);    // the show time ends, the finale begins
  // The three stages add up to 0.5 + 1 + 0.5 = 2 s, and the extra 0.1 s lets the last one finish.
  play.Run(2.1);  // darken 0.5 s, hold 1 s, clear 0.5 s
  EXPECT_EQ(focus, std::vector<int>{6}) << "the camera turns to the opponent in its show pose";
  ExpectColour(play.events.ColourOf("BlackLayer"), Color::Clear(), "the finale darkens and clears");
  play.Run(5);
  EXPECT_EQ(focus.size(), 1u) << "and never repeats";
  // The handler refers to the local vector, so its owner is removed before the test returns.
  engine::Object::DestroyImmediate(probe->gameObject());
}


}  // namespace
}  // namespace game::test
