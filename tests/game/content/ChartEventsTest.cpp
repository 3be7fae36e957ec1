// Stage events a chart read registers for its song: from the typed-row asset, the chart's own
// "events" member, the named-event and story assets, and entries inside glyph charts.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/ResetRegistry.h"
#include "game/content/JsonSong.h"
#include "tests/game/content/ChartFixtures.h"

namespace game {
namespace {

using test::Chart;
using test::Section;
using test::Song;

// A music bundle holding the given text assets.
void Bundle(std::map<std::string, std::string, std::less<>> assets) {
  // Both callbacks hold a share of this one map, so it lives on after the function returns, for as
  // long as either callback is kept.
  auto shared = std::make_shared<const decltype(assets)>(std::move(assets));
  JsonSong::SetMusicBundle({[shared](std::string_view name) -> std::optional<std::string> {
                              const auto found = shared->find(name);
                              if (found == shared->end()) return std::nullopt;
                              return found->second;
                            },
                            [shared](std::string_view name) { return shared->find(name) != shared->end(); }});
}

// Reads the chart, expecting no error, and returns the rows registered under the song's id. A song
// with nothing registered also gives an empty list, so tests that need to tell the two apart ask
// EventsOf for a null pointer. The fallback list is static because a reference to it is returned.
const std::vector<SongData>& ReadEvents(SongData data, const std::string& chart) {
  const auto error = JsonSong::ReadChartText(data, chart);
  EXPECT_FALSE(error) << error->Message();
  static const std::vector<SongData> none;
  const auto* rows = JsonSong::EventsOf(data.SongID);
  return rows ? *rows : none;
}

// One note and no events of its own, so any rows found after reading it come from the bundle.
const std::string kPlainChart = Chart(Section(true, "[1000,0,0]"));

TEST(ChartEventsTest, TypedRowsShiftWithTheStageThatStartsEarly) {
  // Times come both as numbers and as text, and an empty end time reads as 0.
  const std::string rows = R"([
    {"startTime":81800,"endTime":"","eventType":"3","playerEnemy":"rival","playerHero":"hero","playerMate":"mate","assetsName":"bg2"},
    {"startTime":"100","endTime":1000,"eventType":1,"playerEnemy":"","playerHero":"","playerMate":"","assetsName":""}])";
  struct Case {
    const char* tag;
    const char* scene;
    float firstStart, secondStart, secondEnd;
  };
  // On scene37 the start 81800 moves by 4000 to 85800 and then by 500 to 86300, while the start
  // 100 only becomes 4100. The end 1000 moves to 5000 there, but stays as it is on scene44.
  const Case cases[] = {
      {"shade", "scene13", 81800, 100, 1000},
      {"smoker", "scene37", 86300, 4100, 5000},  // 85800 after the shift gets 500 more on this stage
      {"shade", "scene44", 85800, 4100, 1000},   // the end is shifted for the half-lane songs only
  };
  for (const Case& c : cases) {
    // The first list registered for a song stays, so without this reset the later cases would see
    // the rows of the first.
    engine::ResetRegistry::ResetAll();
    Bundle({{"events", rows}});
    const auto& events = ReadEvents(Song("1067", "-hard", c.tag, c.scene), kPlainChart);
    ASSERT_EQ(events.size(), 2u) << c.scene;
    EXPECT_EQ(events[0].startTime, c.firstStart) << c.scene;
    // The empty end time stays 0 even on the stage where ends are shifted.
    EXPECT_EQ(events[0].endTime, 0) << c.scene;
    EXPECT_EQ(events[0].eventtype, 3);
    EXPECT_EQ(events[0].PlayerEnemy, "rival");
    EXPECT_EQ(events[0].PlayerMate, "mate");
    EXPECT_EQ(events[0].assetsName, "bg2");
    EXPECT_EQ(events[1].startTime, c.secondStart) << c.scene;
    EXPECT_EQ(events[1].endTime, c.secondEnd) << c.scene;
    EXPECT_TRUE(events[0].SongDic.empty());
  }
}

TEST(ChartEventsTest, ChartEventsWinOverAnEventsAssetReadAfterThem) {
  Bundle({{"events", R"({"song":{"events":[[5000,[["Other","x","y"]]]]}})"}});
  const auto& events =
      ReadEvents(Song("1192", "-hard", "glyph", "scene38"),
                 Chart(Section(true, "[1000,0,0]"), R"(,"events":[[1000,[["Flash","0.5","white"],["Zoom",2,""]]],[2000,[]]])"));
  // Each action makes a row of its own: the two at 1000 give two rows, the empty list at 2000
  // gives none, and the asset's row at 5000 is not added.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].startTime, 1000);
  EXPECT_EQ(events[0].assetsName, "Flash");
  EXPECT_EQ(events[0].thingname, "0.5");
  EXPECT_EQ(events[0].targetname, "white");
  // The chart has the number 2 here, which is kept as text.
  EXPECT_EQ(events[1].thingname, "2");

  // The asset after them is still read: when it is broken, the read fails.
  engine::ResetRegistry::ResetAll();
  // The entry has two elements where five are needed, and the error names its exact place.
  Bundle({{"events", "{\"song\":{\"notes\":[{\"entries\":[[1,2]]}]}}"}});
  SongData data = Song("1192", "-hard", "glyph", "scene38");
  const auto error = JsonSong::ReadChartText(data, kPlainChart);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Message(), "chart 'events': song.notes[0].entries[0] is not an array of five elements");
  EXPECT_EQ(JsonSong::EventsOf("1192"), nullptr);
}

TEST(ChartEventsTest, EventsAssetsReadInTheirTwoShapes) {
  // In this shape an entry is flat: time, type, name and two texts. The section with no entries
  // adds nothing.
  Bundle({{"events", R"({"song":{"notes":[{"entries":[[1200,2,"Lyrics","hello","top"]]},{"entries":[]}]}})"}});
  const auto& story = ReadEvents(Song("1090", "-hard", "new", "scene37"), kPlainChart);
  ASSERT_EQ(story.size(), 1u);
  EXPECT_EQ(story[0].startTime, 1200);
  EXPECT_EQ(story[0].doubttype, 2);
  EXPECT_EQ(story[0].assetsName, "Lyrics");
  EXPECT_EQ(story[0].thingname, "hello");
  EXPECT_EQ(story[0].targetname, "top");

  engine::ResetRegistry::ResetAll();
  // In the other shape a time is followed by a list of actions, each with a name and two texts.
  Bundle({{"events", R"({"song":{"events":[[300,[["Flash","a","b"]]]]}})"}});
  EXPECT_EQ(ReadEvents(Song("1090", "-hard", "new", "scene37"), kPlainChart).size(), 1u);
  engine::ResetRegistry::ResetAll();
  Bundle({{"events", R"({"song":{"events":[[300,[["Flash","a","b"]]]]}})"}});
  EXPECT_EQ(ReadEvents(Song("1164", "-hard", "glyph"), kPlainChart).size(), 1u);

  engine::ResetRegistry::ResetAll();
  Bundle({{"events", "[]"}});
  ReadEvents(Song("1164", "-hard", "glyph"), kPlainChart);
  EXPECT_EQ(JsonSong::EventsOf("1164"), nullptr) << "an asset that is not an object registers nothing";
}

TEST(ChartEventsTest, GlyphChartsCarryEventEntriesForLaterSongs) {
  // The entry at 1500 has a text in third place and all five elements, so it becomes a row. The
  // one at 1600 has only four and is dropped without an error, and neither counts as a note.
  const std::string chart = Chart(Section(true, R"([1000,0,0],[1500,0,"Lyrics","hi","top"],[1600,0,"Short",""])"));
  const auto& events = ReadEvents(Song("1172", "-hard", "glyph", "scene40"), chart);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].startTime, 1500);
  EXPECT_EQ(events[0].assetsName, "Lyrics");
  EXPECT_EQ(events[0].targetname, "top");
  EXPECT_EQ(test::Times(test::Notes("song-hard")), (std::vector<float>{1000})) << "event entries are not notes";

  // With an "events" asset the entries are skipped and the asset is the source.
  engine::ResetRegistry::ResetAll();
  // The asset lists no events, so a row here could only have come from the chart's entries.
  Bundle({{"events", R"({"song":{"events":[]}})"}});
  EXPECT_TRUE(ReadEvents(Song("1172", "-hard", "glyph", "scene40"), chart).empty());
  // Before 1172 they are skipped and nothing is registered.
  engine::ResetRegistry::ResetAll();
  ReadEvents(Song("1150", "-hard", "glyph"), chart);
  EXPECT_EQ(JsonSong::EventsOf("1150"), nullptr);
}

TEST(ChartEventsTest, TheFirstListRegisteredForASongStays) {
  Bundle({{"events", R"({"song":{"events":[[1,[["First","",""]]]]}})"}});
  ReadEvents(Song("1090", "-hard", "new", "scene37"), kPlainChart);
  // Only the bundle is replaced, with no reset, so the first list is still registered. The second
  // read uses another difficulty but the same song id, and rows are kept by id.
  Bundle({{"events", R"({"song":{"events":[[1,[["Second","",""]]]]}})"}});
  const auto& events = ReadEvents(Song("1090", "-easy", "new", "scene37"), kPlainChart);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].assetsName, "First");
}

}  // namespace
}  // namespace game
