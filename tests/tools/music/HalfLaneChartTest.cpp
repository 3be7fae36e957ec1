// The half-lane song's charts as the build packed them, read by the game's chart reader: every
// note keeps the side, lane, time and hold its score sings it with, while the upper lanes carry
// the notes of the side a section is not marked for, in sections marked for either side.
#include "game/content/ChartReader.h"
#include "tools/bundles/BundlePacker.h"
#include "tools/common/Files.h"
#include "tools/music/Score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace tools::music {
namespace {

namespace fs = std::filesystem;

const fs::path kSongs = fs::path(VANTU_SOURCE_DIR) / "assets/songs";

// time ms, lane 0-3, player's, hold ms
using Played = std::tuple<double, int, bool, double>;

TEST(HalfLaneChart, TheReaderGivesEveryNoteTheScoresSideFromSectionsMarkedForEitherSide) {
  std::string error;
  const auto source = tools::ReadJsonFile(kSongs / "smokescreen.json", error);
  ASSERT_TRUE(source) << error;
  const auto score = ParseScore(*source, error);
  ASSERT_TRUE(score) << error;
  ASSERT_EQ(score->layout, ChartLayout::Half);
  const auto catalogue = tools::ReadJsonFile(kSongs / "catalogue.json", error);
  ASSERT_TRUE(catalogue) << error;
  const auto entry = std::find_if(catalogue->begin(), catalogue->end(), [](const auto& e) { return e["song"] == "smokescreen"; });
  ASSERT_NE(entry, catalogue->end());

  const std::string bundle = (*entry)["scene"].get<std::string>() + "_smokescreen_music";
  const fs::path folder = fs::path(testing::TempDir()) / ("half_lane_" + std::to_string(::getpid())) / bundle;
  fs::remove_all(folder);
  ASSERT_EQ(tools::UnpackBundle(fs::path(VANTU_CONTENT_TREE) / "VantuS/Vantu2/V1.0.8" / bundle, folder), "");

  for (size_t index = 0; index < score->charts.size(); ++index) {
    const std::string suffix = score->charts[index];
    SCOPED_TRACE("smokescreen" + suffix);
    const auto text = tools::ReadFile(folder / ("smokescreen" + suffix));
    ASSERT_TRUE(text);

    // Upper-half lanes in sections marked for the opponent (the player's notes) and in sections
    // marked for the player (the opponent's).
    const auto chart = nlohmann::json::parse(*text);
    bool upperIn[2] = {false, false};
    for (const auto& section : chart["song"]["notes"])
      for (const auto& note : section["entries"])
        if (note[1].get<int>() > 3) upperIn[section["playerSection"].get<bool>()] = true;
    EXPECT_TRUE(upperIn[0]) << "no upper-half lane in a section marked for the opponent";
    EXPECT_TRUE(upperIn[1]) << "no upper-half lane in a section marked for the player";

    game::SongData song;
    song.SongID = (*entry)["id"].get<std::string>();
    song.SongScene = (*entry)["scene"].get<std::string>();
    song.tag = (*entry)["tag"].get<std::string>();
    song.SongName = score->name;
    song.Difficulty = suffix;
    song.SongJsonName = score->name + suffix;
    const auto read = game::ReadChart(song, *text, {});
    ASSERT_TRUE(read) << read.error().Message();

    // The hardest chart has every note, an easier one those up to its index.
    const int maxLevel = index + 1 == score->charts.size() ? 2 : static_cast<int>(index);
    std::vector<Played> sung, played;
    for (const ScoreNote& note : score->notes)
      if (note.level <= maxLevel)
        sung.emplace_back(score->BeatToMs(note.beat), note.lane, note.side == Side::Player, score->BeatToMs(note.holdBeats));
    for (const auto& [key, note] : read->chart->SongDic)
      played.emplace_back(note.Note_Reach, note.Note_Type, note.Note_Who, note.Note_Continued);
    EXPECT_EQ(played, sung);
  }
  fs::remove_all(folder.parent_path());
}

}  // namespace
}  // namespace tools::music
