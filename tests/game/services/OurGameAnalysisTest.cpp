#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/DataPaths.h"
#include "engine/platform/Settings.h"
#include "game/core/AnalyticsRequests.h"
#include "game/services/OurGameAnalysis.h"
#include "tests/game/services/LogCapture.h"
#include "tests/support/HttpTestServer.h"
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

namespace game::test {
namespace {

// A collector that refuses the first `failures` posts with 500 and keeps the lines of the others.
class Collector {
 public:
  explicit Collector(int failures) : failures_(failures) {
    server_.raw().Post("/collect", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      if (hold_) released_.wait(lock, [this] { return !hold_ || server_.Stopping(); });
      ++posts_;
      if (failures_ > 0) {
        --failures_;
        res.status = 500;
        return;
      }
      for (std::size_t at = 0, end; (end = req.body.find('\n', at)) != std::string::npos; at = end + 1)
        names_.push_back(json::parse(req.body.substr(at, end - at))["name"].get<std::string>());
      res.status = 204;
    });
    EXPECT_TRUE(server_.Start());
  }
  ~Collector() {
    Release();
    server_.Stop();
  }
  std::string Url() const { return server_.BaseUrl() + "/collect?key=s3cret"; }
  /// Holds every post until Release.
  void Hold() {
    const std::lock_guard lock(mutex_);
    hold_ = true;
  }
  void Release() {
    {
      const std::lock_guard lock(mutex_);
      hold_ = false;
    }
    released_.notify_all();
  }
  std::vector<std::string> Names() {
    const std::lock_guard lock(mutex_);
    return names_;
  }
  int Posts() {
    const std::lock_guard lock(mutex_);
    return posts_;
  }

 private:
  HttpTestServer server_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool hold_ = false;
  int failures_;
  int posts_ = 0;
  std::vector<std::string> names_;
};

std::vector<std::string> NamesIn(const std::filesystem::path& file) {
  std::vector<std::string> names;
  for (const std::string& line : Lines(file)) names.push_back(json::parse(line)["name"].get<std::string>());
  return names;
}

std::vector<std::string> Numbered(int from, int to) {
  std::vector<std::string> names;
  for (int i = from; i < to; ++i) names.push_back("event_" + std::to_string(i));
  return names;
}

class AnalyticsUploadTest : public testing::Test {
 protected:
  AnalyticsUploadTest() {
    EXPECT_TRUE(engine::DataPaths::Init(dir_.path().string()));
    engine::Settings::Reset();
  }
  ~AnalyticsUploadTest() override {
    OurGameAnalysis::Shutdown();
    engine::Settings::Reset();
  }
  static void Set(const std::string& assignment) { EXPECT_TRUE(engine::Settings::Apply(assignment)) << assignment; }
  static void Write(int from, int to) {
    for (const std::string& name : Numbered(from, to)) OurGameAnalysis::Event(name, "n");
  }
  std::filesystem::path File(const char* name) const { return dir_.path() / name; }

  TempDir dir_;
};

// Lines carry the app's name and build kind once Init named them.
TEST_F(AnalyticsUploadTest, InitNamesTheAppOnEveryLaterLine) {
  OurGameAnalysis::Event("before");
  OurGameAnalysis::Init("Vantu2", false);
  OurGameAnalysis::Event("after", "x", "y");
  const std::vector<std::string> lines = Lines(OurGameAnalysis::EventsFile());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_FALSE(json::parse(lines[0]).contains("app"));
  const json after = json::parse(lines[1]);
  EXPECT_EQ(after["app"], "Vantu2");
  EXPECT_EQ(after["debug"], false);
  EXPECT_EQ(after["params"], json({{"x", "y"}}));
}

// Without an upload the file rotates at its limit and the older lines go; with one, rotation waits
// until the older file is posted, so a server that is down loses nothing.
TEST_F(AnalyticsUploadTest, RotationDropsOnlyPostedLines) {
  Set("analytics_max_bytes=1000");
  Write(0, 40);  // about 90 bytes a line: several rotations
  const std::vector<std::string> kept = NamesIn(File("analytics.1.jsonl"));
  const std::vector<std::string> current = NamesIn(File("analytics.jsonl"));
  EXPECT_LE(std::filesystem::file_size(File("analytics.jsonl")), 1000u);
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(current.back(), "event_39");
  EXPECT_LT(kept.size() + current.size(), 40u) << "the oldest lines were dropped";
  std::filesystem::remove(File("analytics.1.jsonl"));
  std::filesystem::remove(File("analytics.jsonl"));

  Collector down(1'000'000);
  Set("analytics_url=" + down.Url());
  Set("analytics_retry_ms=5");
  OurGameAnalysis::Init("Vantu2", false);
  Write(0, 40);
  std::vector<std::string> all = NamesIn(File("analytics.1.jsonl"));
  for (const std::string& name : NamesIn(File("analytics.jsonl"))) all.push_back(name);
  EXPECT_EQ(all, Numbered(0, 40)) << "every unposted line is still on disk";
  EXPECT_GT(std::filesystem::file_size(File("analytics.jsonl")), 1000u);
  EXPECT_FALSE(OurGameAnalysis::WaitPosted(std::chrono::milliseconds(50)));
}

// A server answering 500 before 200: every line arrives once, in order, and writing lines never
// waits for a post (the collector holds the first post until all lines are written).
TEST_F(AnalyticsUploadTest, AFailingServerLosesNothingAndHoldsNothingUp) {
  Collector flaky(3);
  flaky.Hold();
  Set("analytics_url=" + flaky.Url());
  Set("analytics_retry_ms=5");
  Set("analytics_max_bytes=2000");
  LogCapture log;
  OurGameAnalysis::Init("Vantu2", false);
  Write(0, 300);
  flaky.Release();
  ASSERT_TRUE(OurGameAnalysis::WaitPosted(std::chrono::seconds(20)));
  EXPECT_EQ(flaky.Names(), Numbered(0, 300));
  EXPECT_GE(flaky.Posts(), 4);
  EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "status 500"));
  for (const auto& [level, text] : log.lines) EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
  // Everything posted: the next line rotates, dropping the older file's lines.
  Write(300, 301);
  const std::vector<std::string> older = NamesIn(File("analytics.1.jsonl"));
  ASSERT_FALSE(older.empty());
  EXPECT_NE(older.front(), "event_0");
  EXPECT_EQ(NamesIn(File("analytics.jsonl")), Numbered(300, 301));
}

// The posted offsets survive a restart: what was posted is not posted again, what was written while
// the upload was off follows.
TEST_F(AnalyticsUploadTest, ARestartResumesAfterThePostedLines) {
  Collector first(0);
  Set("analytics_url=" + first.Url());
  OurGameAnalysis::Init("Vantu2", false);
  Write(0, 20);
  ASSERT_TRUE(OurGameAnalysis::WaitPosted(std::chrono::seconds(20)));
  OurGameAnalysis::Shutdown();
  Set("analytics_url=");
  Write(20, 25);  // no upload set

  Collector second(0);
  Set("analytics_url=" + second.Url());
  OurGameAnalysis::Init("Vantu2", false);
  Write(25, 30);
  ASSERT_TRUE(OurGameAnalysis::WaitPosted(std::chrono::seconds(20)));
  EXPECT_EQ(first.Names(), Numbered(0, 20));
  EXPECT_EQ(second.Names(), Numbered(20, 30));
}

}  // namespace
}  // namespace game::test
