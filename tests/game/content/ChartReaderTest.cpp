#include "game/content/ChartReader.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/Settings.h"
#include "game/content/DataManager.h"
#include "game/content/JsonSong.h"
#include "tests/game/content/ChartFixtures.h"

namespace game::test {
namespace {

constexpr std::size_t kMaxBytes = engine::ContentLimits{}.chartMaxBytes;

// The reader hands back what it read and keeps nothing: the run-wide collections stay empty until
// the chart's keeper stores the table.
TEST(ChartReader, ReturnsTheTableAndKeepsNothing) {
  const auto read = ReadChart(Song("1110", "-easy", "new", "scene37"),
                              Chart(Section(true, "[1000,0,0],[2000,1,0]") + "," + Section(false, "")), {});
  ASSERT_TRUE(read) << read.error().Message();
  EXPECT_EQ(read->chartName, "song-easy") << "a song that reads its hard chart is kept under its own difficulty";
  EXPECT_EQ(read->chart->SongDic.size(), 2u);
  EXPECT_FLOAT_EQ(read->chart->SongBPM, 120);
  ASSERT_EQ(read->sections.size(), 2u);
  EXPECT_TRUE(read->sections[1].isBpmNull);
  EXPECT_TRUE(DataManager::SongMainDic.empty());
  EXPECT_EQ(JsonSong::SectionsOf("song-easy"), nullptr);
}

// A tempo is what every song time divides by; texts past the size limit are refused before parsing.
TEST(ChartReader, RefusesChartsThatCannotPlay) {
  struct Case {
    std::string chart;
    std::size_t maxBytes;
    std::string message;
  };
  const std::string notes = "\"notes\":[" + Section(true, "[1000,0,0]") + "]";
  const Case cases[] = {
      {"{\"song\":{\"song\":\"T\",\"bpm\":0,\"speed\":1," + notes + "}}", kMaxBytes,
       "chart 'song-hard': song.bpm is not a positive number"},
      {"{\"song\":{\"song\":\"T\",\"bpm\":-120,\"speed\":1," + notes + "}}", kMaxBytes,
       "chart 'song-hard': song.bpm is not a positive number"},
      {"{\"song\":{\"song\":\"T\",\"bpm\":\"-0\",\"speed\":1," + notes + "}}", kMaxBytes,
       "chart 'song-hard': song.bpm is not a positive number"},
      {Chart(Section(true, "[1000,0,0]")), 64, "chart 'song-hard': the chart is larger than 64 bytes"},
  };
  for (const Case& c : cases) {
    const auto read = ReadChart(Song("1002"), c.chart, {{}, c.maxBytes});
    ASSERT_FALSE(read) << c.chart;
    EXPECT_EQ(read.error().Message(), c.message);
  }
  EXPECT_TRUE(ReadChart(Song("1002"), Chart(Section(true, "[1000,0,0]")), {}));
}

// The events asset is bounded by the same limit as the chart.
TEST(ChartReader, RefusesAnEventsAssetPastTheLimit) {
  const std::string chart = Chart(Section(true, "[1000,0,0]"));
  const std::string events(chart.size() + 1, ' ');
  const MusicBundleSource bundle{[&](std::string_view) { return std::optional<std::string>(events); },
                                 [](std::string_view asset) { return asset == "events"; }};
  const auto read = ReadChart(Song("1067", "-hard", "shade", "scene13"), chart, {bundle, chart.size()});
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().chart, "events");
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// The chart keeper reads the limit from the settings, so an installation can lower it.
TEST(ChartReader, TheKeeperHoldsChartsToTheSetting) {
  const std::string chart = Chart(Section(true, "[1000,0,0]"));
  SongData song = Song("1002");
  ASSERT_TRUE(engine::Settings::Apply("chart_max_bytes=" + std::to_string(chart.size() - 1)));
  const auto error = JsonSong::ReadChartText(song, chart);
  engine::Settings::Reset();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->reason, "the chart is larger than " + std::to_string(chart.size() - 1) + " bytes");
  EXPECT_FALSE(JsonSong::ReadChartText(song, chart));
}

}  // namespace
}  // namespace game::test
