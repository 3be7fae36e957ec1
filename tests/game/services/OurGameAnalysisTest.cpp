#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/DataPaths.h"
#include "game/core/AnalyticsRequests.h"
#include "game/services/OurGameAnalysis.h"
#include "tests/support/TempDir.h"

namespace game::test {
namespace {

using nlohmann::json;

std::vector<std::string> Lines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Events are appended after what the file already holds, one JSON object per line.
TEST(OurGameAnalysis, EventsAreAppendedAsJsonLines) {
  TempDir dir;
  ASSERT_TRUE(engine::DataPaths::Init(dir.path().string()));
  const std::filesystem::path file = OurGameAnalysis::EventsFile();
  ASSERT_EQ(file, dir.path() / "analytics.jsonl");
  std::ofstream(file) << R"({"time":"2026-01-01T00:00:00.000Z","name":"earlier","params":{}})" << '\n';

  OurGameAnalysis::Event("click_ourvideo");
  OurGameAnalysis::Event("songlist", "downloadSuccess");
  OurGameAnalysis::Event("song_Daybreak", "AssestBundle", "downloadFailed");
  OurGameAnalysis::Event("song_\xff\xfe", "play");  // a name that is not UTF-8 still makes a line

  struct Expected {
    std::string name;
    json params;
  };
  const std::vector<Expected> expected = {
      {"earlier", json::object()},
      {"click_ourvideo", json::object()},
      {"songlist", {{"downloadSuccess", "default"}}},
      {"song_Daybreak", {{"AssestBundle", "downloadFailed"}}},
      {"song_\xef\xbf\xbd\xef\xbf\xbd", {{"play", "default"}}},
  };
  const std::vector<std::string> lines = Lines(file);
  ASSERT_EQ(lines.size(), expected.size());
  const std::regex utc(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z)");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    const json event = json::parse(lines[i], nullptr, false);
    ASSERT_TRUE(event.is_object());
    EXPECT_EQ(event.size(), 3u);
    ASSERT_TRUE(event["time"].is_string());
    EXPECT_TRUE(std::regex_match(event["time"].get<std::string>(), utc));
    EXPECT_EQ(event["name"], expected[i].name);
    EXPECT_EQ(event["params"], expected[i].params);
  }
}

// The layers below the services reach the same file through the hook the services' module installs.
TEST(OurGameAnalysis, EventsOfTheLowerLayersArriveThroughTheirHook) {
  TempDir dir;
  ASSERT_TRUE(engine::DataPaths::Init(dir.path().string()));
  AnalyticsRequests::Event("songlist", "downloadFail");
  AnalyticsRequests::Event("song_Daybreak", "AssestBundle", "downloadSuccess");
  const std::vector<std::string> lines = Lines(OurGameAnalysis::EventsFile());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(json::parse(lines[0])["params"], json({{"downloadFail", "default"}}));
  EXPECT_EQ(json::parse(lines[1])["name"], "song_Daybreak");
  EXPECT_EQ(json::parse(lines[1])["params"], json({{"AssestBundle", "downloadSuccess"}}));
}

}  // namespace
}  // namespace game::test
