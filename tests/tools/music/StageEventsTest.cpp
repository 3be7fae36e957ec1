// Event rows of a score: refused when they break a writing rule, and written where the chart
// reader looks for them, so the packed songs read back with every row at its music moment.
#include "game/content/ChartReader.h"
#include "tools/bundles/BundlePacker.h"
#include "tools/common/Files.h"
#include "tools/music/Chart.h"
#include "tools/music/Score.h"
#include "tools/music/StageEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace tools::music {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Built from the source directory given at compile time, so the test does not depend on the folder
// it is run from.
const fs::path kSongs = fs::path(VANTU_SOURCE_DIR) / "assets/songs";

// Eight bars at 120 BPM (a beat 500 ms): the opponent sings bars 0-1 and 4-5, the player 2-3
// and 6-7; bar 4's phrase only starts in its second bar, so bar 4 is empty.
Json ScoreWithEvents(const std::string& source, const Json& rows) {
  // "late" has its first note at beat 4 of its phrase, so its block, which starts at beat 16,
  // leaves beats 16-19 silent. The entry rule below depends on that empty bar. The whole song is
  // 32 beats.
  Json score = Json::parse(R"({"name": "sample", "bpm": 120, "key": 57, "charts": ["-easy", "", "-hard"],
    "phrases": {"call": {"bars": 2, "notes": "0/0/0 1/1/1"}, "late": {"bars": 2, "notes": "4/0/0 5/1/1"},
                "reply": {"bars": 2, "notes": "0/2/0 1/3/1"}},
    "form": [{"side": "opponent", "phrase": "call"}, {"side": "player", "phrase": "reply"},
             {"side": "opponent", "phrase": "late"}, {"side": "player", "phrase": "reply"}]})");
  // The source decides both where the rows are written and what shape they take: "typed" rows are
  // objects, the others are arrays of beat, name and two values. Beats count from the start of the
  // song, not of a phrase.
  score["events"] = {{"source", source}, {"rows", rows}};
  return score;
}

// Filled by position: opponent looks, player looks, stage children, partner looks, and children
// with an animator. "black" and "HERO_Defeat_Scared" are there because "Defeat Retro" with "1"
// switches to them, and "Max" is in both child lists because "Alt Idle Animation" needs it to
// exist and to be animated.
const StageCast kCast{{"rival", "rivalShade", "black"},
                      {"hero", "heroShade", "HERO_Defeat_Scared"},
                      {"bg", "Mask", "VideoMask", "Quad", "Max"},
                      {"mate"},
                      {"Max"}};

// Parses, then checks the event rows alone; the chart rules are not run. A test can pass its own
// cast to take away something a row needs.
std::string Problem(const Json& source, const StageCast& cast = kCast) {
  std::string error;
  const auto score = ParseScore(source, error);
  if (!score) return error;
  return CheckEventRules(*score, cast);
}

TEST(EventRules, SoundRowsOfEverySourcePass) {
  // Rows may share a beat, and "Mate" and "Rival" show that a character can be named with a
  // capital. No row falls on beats 16-19, so the same list also passes as "entries", where the
  // empty bar 4 must stay empty.
  const Json named = Json::parse(R"([[0, "Lyrics", "la la", "rival"], [8, "flash", "", ""], [8, "HUD Fade", "1", ""],
                                      [20, "Add Camera Zoom", "0.03", ""], [24, "Change Character", "1", "rivalShade"],
                                      [24, "StartVideo", "1", "0"], [24, "Change Character", "Mate", "mate"],
                                      [25, "Play Animation", "showoff", "Rival"], [26, "Alt Idle Animation", "", ""],
                                      [27, "Defeat Retro", "0", ""], [27.5, "Defeat Retro", "1", ""],
                                      [28, "StartVideo", "1", "1"]])");
  for (const char* source : {"asset", "asset-sections", "chart", "entries"}) EXPECT_EQ(Problem(ScoreWithEvents(source, named)), "") << source;
  // Type 3 names an opponent look, type 1 both an opponent and a player look, and type 4 passes
  // with no names.
  const Json typed = Json::parse(R"([{"beat": 0, "type": 3, "enemy": "rival"}, {"beat": 8, "type": 1, "enemy": "rivalShade", "hero": "heroShade"},
                                      {"beat": 12, "type": 4}])");
  EXPECT_EQ(Problem(ScoreWithEvents("typed", typed)), "");
}

TEST(EventRules, EachBrokenRuleIsReported) {
  struct Case {
    const char* what;
    std::string source;
    Json rows;
    std::string expected;
  };
  // Event names must match in case, so "screen shake" is unknown. Beat 32 is the first one past
  // eight bars of four beats. The looks are checked by side: "hero" exists in the cast but is
  // refused as an opponent, and "rival" is refused as a player.
  const std::vector<Case> cases = {
      {"unknown source", "bundle", Json::array(), "unknown event source"},
      {"unknown name", "asset", Json::parse(R"([[0, "Zoom Everything", "", ""]])"), "not an event the stage knows"},
      {"name with the wrong case", "asset", Json::parse(R"([[0, "screen shake", "", ""]])"), "not an event the stage knows"},
      {"value the name does not handle", "asset", Json::parse(R"([[0, "HUD Fade", "2", ""]])"), "does not handle \"2\""},
      {"lyric colour that is no colour", "asset", Json::parse(R"([[0, "Lyrics", "la", "purple"]])"), "six hex digits"},
      {"seconds that are no number", "asset", Json::parse(R"([[0, "Black flash", "soon", ""]])"), "number of seconds"},
      {"controller the stage lacks", "asset", Json::parse(R"([[0, "Change Character", "Hero", "ghost"]])"), "no player controller"},
      {"character change of no one", "asset", Json::parse(R"([[0, "Change Character", "3", "hero"]])"), "not \"3\""},
      {"pose on no one", "asset", Json::parse(R"([[0, "Play Animation", "showoff", "crowd"]])"), "not \"crowd\""},
      {"script with a value it does not handle", "asset", Json::parse(R"([[0, "Defeat Retro", "2", ""]])"), "does not handle \"2\""},
      {"video with a value it does not handle", "asset", Json::parse(R"([[0, "StartVideo", "2", "0"]])"), "\"0\" or \"1\""},
      {"row off the grid", "asset", Json::parse(R"([[0.3, "flash", "", ""]])"), "off the quarter-beat grid"},
      {"row past the song", "asset", Json::parse(R"([[32, "flash", "", ""]])"), "outside the song"},
      {"rows out of order", "asset", Json::parse(R"([[8, "flash", "", ""], [4, "flash", "", ""]])"), "before the row above"},
      {"entry in the empty bar at a multiple of four", "entries", Json::parse(R"([[16, "flash", "", ""]])"),
       "empty bar the bar camera needs"},
      {"typed row of no type", "typed", Json::parse(R"([{"beat": 0, "type": 5}])"), "no effect of type 5"},
      {"type 3 without an opponent", "typed", Json::parse(R"([{"beat": 0, "type": 3}])"), "names no opponent controller"},
      {"type 1 with an unknown opponent", "typed", Json::parse(R"([{"beat": 0, "type": 1, "enemy": "hero"}])"),
       "no opponent controller of the stage: \"hero\""},
      {"type 1 with an unknown player", "typed", Json::parse(R"([{"beat": 0, "type": 1, "enemy": "rival", "hero": "rival"}])"),
       "no player controller"},
  };
  for (const Case& c : cases) {
    // Uses the full cast, so a complaint here comes from the row or its source and not from a
    // poorer stage.
    const std::string problem = Problem(ScoreWithEvents(c.source, c.rows));
    EXPECT_NE(problem.find(c.expected), std::string::npos) << c.what << ": got \"" << problem << "\"";
  }
  // Each row that names a stage child or a look the stage lacks.
  struct Missing {
    // Kept as text and parsed in the loop, so that a failure can print the row itself.
    const char* row;
    StageCast cast;
    const char* expected;
  };
  // Each cast lacks one thing its row needs. "Max" is tested twice, once missing from the children
  // and once present without an animator, and both give the same message. The last two casts have
  // "bg", so the check gets as far as the looks, and each then lacks the look of one side.
  const std::vector<Missing> missing = {
      {R"([[0, "StartVideo", "0", "0"]])", {{"rival"}, {"hero"}, {"Mask", "VideoMask"}, {}, {}}, "needs the stage child \"Quad\""},
      {R"([[0, "Change Character", "2", "mateShade"]])", kCast, "no partner controller of the stage: \"mateShade\""},
      {R"([[0, "Alt Idle Animation", "", ""]])", {{"rival"}, {"hero"}, {"Mask"}, {}, {"ot"}}, "stage child \"Max\" with an animator"},
      {R"([[0, "Alt Idle Animation", "", ""]])", {{"rival"}, {"hero"}, {"Max"}, {}, {}}, "stage child \"Max\" with an animator"},
      {R"([[0, "Defeat Retro", "0", ""]])", {{"rival"}, {"hero"}, {"Mask"}, {}, {}}, "needs the stage child \"bg\""},
      {R"([[0, "Defeat Retro", "1", ""]])", {{"rival"}, {"HERO_Defeat_Scared"}, {"bg"}, {}, {}}, "no opponent controller of the stage: \"black\""},
      {R"([[0, "Defeat Retro", "1", ""]])", {{"black"}, {"hero"}, {"bg"}, {}, {}}, "no player controller of the stage: \"HERO_Defeat_Scared\""},
  };
  for (const Missing& m : missing) {
    const std::string problem = Problem(ScoreWithEvents("asset", Json::parse(m.row)), m.cast);
    EXPECT_NE(problem.find(m.expected), std::string::npos) << m.row << ": got \"" << problem << "\"";
  }
  // Lights off needs no looks: only the way back changes them.
  EXPECT_EQ(Problem(ScoreWithEvents("asset", Json::parse(R"([[0, "Defeat Retro", "0", ""]])")), {{"rival"}, {"hero"}, {"bg"}, {}, {}}), "");
  // The bar rule is the chart's: the same row in the events asset is fine.
  EXPECT_EQ(Problem(ScoreWithEvents("asset", Json::parse(R"([[16, "flash", "", ""]])"))), "");
}

TEST(EventRules, TheStageCastIsItsControllersLessTheTrailingCharacters) {
  const Json prefab = Json::parse(R"({"name": "stage", "children": [
      {"name": "ot", "components": [{"type": "RivalFSM", "OtherEnemys": ["rivalShade_assets_sprite", "rival_assets_sprite"],
                                     "Matecontro": ["mate_sprite"]}]},
      {"name": "hero", "components": [{"type": "Animator"}, {"type": "PlayerFSM", "SelfContro": ["hero_assets_sprite"]}]},
      {"name": "crowd", "children": [{"name": "Max", "components": [{"type": "SpriteRenderer"}, {"type": "Animator"}]}]}]})");
  // The 14 is the length of "_assets_sprite", cut from the end of opponent and player controller
  // names, so "rivalShade_assets_sprite" becomes "rivalShade". Partner names lose the 7 characters
  // of "_sprite" whatever this number is; "mate_sprite" has only 11 characters, fewer than 14.
  const StageCast cast = CastOfStage(prefab, 14);
  EXPECT_EQ(cast.opponent, (std::vector<std::string>{"rivalShade", "rival"}));
  EXPECT_EQ(cast.player, std::vector<std::string>{"hero"});
  EXPECT_EQ(cast.partner, std::vector<std::string>{"mate"}) << "partner looks always end in _sprite";
  // Children are listed parent first through all depths, without the root "stage", so the nested
  // "Max" is found as well.
  EXPECT_EQ(cast.children, (std::vector<std::string>{"ot", "hero", "crowd", "Max"}));
  // Only objects that carry an Animator component count; "ot" has a controller but no animator and
  // stays out.
  EXPECT_EQ(cast.animated, (std::vector<std::string>{"hero", "Max"}));
}

TEST(EventWriting, EntriesOpenTheirSectionSoItsLastEntryStaysANote) {
  std::string error;
  const auto score = ParseScore(ScoreWithEvents("entries", Json::parse(R"([[1, "Lyrics", "la", "rival"]])")), error);
  ASSERT_TRUE(score) << error;
  const Json entries = BuildChart(*score, 2)["song"]["notes"][0]["entries"];
  // The event at 500 ms stands before the note at 0 ms, so a section's entries are not sorted by
  // time. An event entry has 0 in second place and then the name and its two values, where a note
  // has its lane and hold.
  EXPECT_EQ(entries, Json::parse(R"([[500, 0, "Lyrics", "la", "rival"], [0, 0, 0], [500, 1, 0]])"));
}

// What a row reads back as: start ms, type, the three names or the event name and two values.
using ReadRow = std::tuple<float, int, std::string, std::string, std::string, std::string>;

// Builds the rows the reader should return, in the score's order. Times are cast to float like the
// reader's own field, because the tuples are compared exactly. Typed rows have a type and three
// looks but no event name; the others have type 0, a name and two values, and leave the last place
// empty.
std::vector<ReadRow> Expected(const Score& score) {
  std::vector<ReadRow> rows;
  for (const EventRow& row : score.events) {
    // Old-style rows count from the stage set-up, 4 s before the music.
    if (score.eventSource == EventSource::TypedAsset)
      rows.emplace_back(static_cast<float>(score.BeatToMs(row.beat) + 4000), row.type, "", row.enemy, row.hero, row.mate);
    else
      rows.emplace_back(static_cast<float>(score.BeatToMs(row.beat)), 0, row.name, row.first, row.second, "");
  }
  return rows;
}

TEST(PackedEvents, EverySongsRowsReadBackThroughTheChartReaderAtTheirMusicMoments) {
  std::string error;
  const auto catalogue = tools::ReadJsonFile(kSongs / "catalogue.json", error);
  ASSERT_TRUE(catalogue) << error;
  // The process id keeps test processes that run at the same time out of each other's unpacked
  // files.
  const fs::path scratch = fs::path(testing::TempDir()) / ("packed_events_" + std::to_string(::getpid()));
  for (const char* name : {"switchback", "skyline", "overdrive", "afterglow", "orbit"}) {
    SCOPED_TRACE(name);
    const auto source = tools::ReadJsonFile(kSongs / (std::string(name) + ".json"), error);
    ASSERT_TRUE(source) << error;
    const auto score = ParseScore(*source, error);
    ASSERT_TRUE(score) << error;
    // Without rows the comparison below could match two empty lists and prove nothing.
    ASSERT_FALSE(score->events.empty());
    const auto entry = std::find_if(catalogue->begin(), catalogue->end(), [&](const auto& e) { return e["song"] == name; });
    ASSERT_NE(entry, catalogue->end());
    // The bundle is named after the scene and the song, so the scene has to come from the
    // catalogue entry found above.
    const std::string bundle = (*entry)["scene"].get<std::string>() + "_" + name + "_music";
    const fs::path folder = scratch / bundle;
    ASSERT_EQ(tools::UnpackBundle(fs::path(VANTU_CONTENT_TREE) / "VantuS/Vantu2/V1.0.8" / bundle, folder), "");
    // The reader gets its files through two callbacks, one that reads an asset and one that tells
    // whether it exists. Both hold `folder` by reference, so the source must not outlive this
    // round of the loop.
    const game::MusicBundleSource files{[&](std::string_view asset) { return tools::ReadFile(folder / asset); },
                                        [&](std::string_view asset) { return fs::exists(folder / asset); }};

    for (size_t index = 0; index < score->charts.size(); ++index) {
      const std::string suffix = score->charts[index];
      SCOPED_TRACE(name + suffix);
      // Fills in what ReadChart is given about the song. SongJsonName is the song name plus the
      // difficulty suffix, the same name the chart has inside the bundle, without an extension.
      game::SongData song;
      song.SongID = (*entry)["id"].get<std::string>();
      song.SongScene = (*entry)["scene"].get<std::string>();
      song.tag = (*entry)["tag"].get<std::string>();
      song.SongName = name;
      song.Difficulty = suffix;
      song.SongJsonName = name + suffix;
      const auto text = tools::ReadFile(folder / (name + suffix));
      ASSERT_TRUE(text);
      const auto read = game::ReadChart(song, *text, {files});
      ASSERT_TRUE(read) << read.error().Message();

      // The first list registered for the song is the one the stage plays.
      const auto list = std::find_if(read->events.begin(), read->events.end(), [&](const auto& l) { return l.first == song.SongID; });
      ASSERT_NE(list, read->events.end());
      // The reader keeps typed rows in the three Player fields and named rows in thingname and
      // targetname, so the columns are picked by source to line up with Expected.
      std::vector<ReadRow> rows;
      for (const game::SongData& row : list->second)
        rows.emplace_back(row.startTime, row.eventtype, row.assetsName, score->eventSource == EventSource::TypedAsset ? row.PlayerEnemy : row.thingname,
                          score->eventSource == EventSource::TypedAsset ? row.PlayerHero : row.targetname,
                          score->eventSource == EventSource::TypedAsset ? row.PlayerMate : "");
      EXPECT_EQ(rows, Expected(*score));

      // The rows leave the notes as the score sings them.
      const int maxLevel = index + 1 == score->charts.size() ? 2 : static_cast<int>(index);
      size_t sung = 0;
      for (const ScoreNote& note : score->notes) sung += note.level <= maxLevel;
      // Equal counts show that event rows were not read as notes, which matters most when they sit
      // among the notes in the chart's own entries.
      EXPECT_EQ(read->chart->SongDic.size(), sung);
    }
  }
  fs::remove_all(scratch);
}

}  // namespace
}  // namespace tools::music
