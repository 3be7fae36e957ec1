// The network tools against a server on this machine: the time site's "Date" header, the network
// probe, the connectivity probe's sites, whole-file downloads and pictures from an address.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/HeadlessDriver.h"
#include "engine/core/Routine.h"
#include "engine/platform/RegularFile.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "game/content/FileTool.h"
#include "game/content/NetworkChecker.h"
#include "game/content/NetworkTool.h"
#include "tests/game/content/FixedZone.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempDir.h"

namespace game {
namespace {

// The time site's "Date" header read as universal time (GMT or a "+0" offset) or by the general
// reading, and given in local time (nine hours east here).
TEST(NetworkTool, TheDateHeaderGivesTheSameInstantWhateverItsZoneMarker) {
  FixedZone zone;
  const DateTime nineteen{2024, 3, 5, 19, 0, 0};
  const struct {
    const char* header;
    std::optional<DateTime> local;
  } cases[] = {
      {"Tue, 05 Mar 2024 10:00:00 GMT", nineteen},
      {"Tue, 05 Mar 2024 10:00:00 +0000", nineteen},
      {"Tue, 05 Mar 2024 10:00:00 GMT+0000", nineteen},
      {"Tue, 05 Mar 2024 11:30:00 +01:30", nineteen},
      {"Tue, 05 Mar 2024 05:00:00 -0500", nineteen},
      {"Tue, 05 Mar 2024 10:00:00 UTC", nineteen},
      {"2024-03-05T10:00:00Z", nineteen},
      {"  tue, 5 mar 2024 10:00:00 gmt ", nineteen},
      {"Sun, 31 Dec 2023 20:00:00 GMT", DateTime{2024, 1, 1, 5, 0, 0}},
      {"Wed, 05 Mar 2024 10:00:00 GMT", std::nullopt},  // the day name is not the date's
      {"Wed, 31 Apr 2024 10:00:00 GMT", std::nullopt},
      {"Tue, 05 Mar 2024 10:00 GMT", std::nullopt},
      {"Tue, 05 Mar 2024 10:00:00 +0000 junk", std::nullopt},
      {"Tue, 05 Mar 2024 10:00:00 EST", std::nullopt},
      {"yesterday", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<DateTime> read = NetworkTool::ParseDateHeader(c.header);
    EXPECT_EQ(read, c.local) << "\"" << c.header << "\" read as " << (read ? read->ToText() : "nothing");
  }
}

// Frames of a headless loop with the tools' routines owned by nobody.
class NetworkRoutines : public testing::Test {
 protected:
  void SetUp() override {
    engine::Settings::Reset();
    NetworkTool::probeWaitSeconds = 0;
    NetworkTool::probeTimeoutMs = NetworkTool::timeTimeoutMs = NetworkChecker::timeoutMs = FileTool::timeoutMs = 2000;
  }
  /// Runs `routine` to its end; false when it was still running after a few seconds of frames.
  bool Run(engine::Routine routine) {
    const engine::RoutineHandle handle = engine::Routines::Start(nullptr, std::move(routine));
    return !handle || driver_.RunUntil([handle] { return !engine::Routines::IsRunning(handle); }, 600);
  }
  void TearDown() override { engine::Settings::Reset(); }
  void Set(const std::string& assignment) { ASSERT_TRUE(engine::Settings::Apply(assignment)); }

  engine::HeadlessDriver driver_;
  HttpTestServer server_;
};

// The probe reports the device's state whatever the probe document answers; offline it asks nothing.
TEST_F(NetworkRoutines, TheNetworkProbeReportsReachabilityAfterItsRequest) {
  std::atomic<int> probes = 0;
  server_.raw().Get("/probe.txt", [&](const httplib::Request&, httplib::Response& res) {
    ++probes;
    res.status = 500;
  });
  server_.Start();
  Set("probe_url=" + server_.BaseUrl() + "/probe.txt");
  Set("content_base=" + server_.BaseUrl());
  for (const bool offline : {false, true}) {
    Set(std::string("offline=") + (offline ? "true" : "false"));
    std::vector<bool> answers;
    ASSERT_TRUE(Run(NetworkTool::CheckNetwork([&](bool up) { answers.push_back(up); })));
    EXPECT_EQ(answers, std::vector<bool>{!offline}) << "offline " << offline;
    EXPECT_EQ(NetworkTool::pingState, !offline);
    EXPECT_EQ(probes, 1) << "offline " << offline;
  }
}

// A readable "Date" becomes the network time in local time; an unreadable one, a failed answer or
// no answer leaves the device clock, and the callback gets it each time.
TEST_F(NetworkRoutines, TheNetworkTimeComesFromTheDateHeaderOrElseTheDeviceClock) {
  FixedZone zone;
  std::string date;
  int status = 200;
  server_.raw().Get("/", [&](const httplib::Request&, httplib::Response& res) {
    res.status = status;
    res.set_header("Date", date);
    res.set_content("<html></html>", "text/html");
  });
  server_.Start();
  Set("time_url=" + server_.BaseUrl() + "/");
  const struct {
    const char* date;
    int status;
    bool fromHeader;
  } cases[] = {{"Tue, 05 Mar 2024 10:00:00 GMT", 200, true},
               {"Tue, 05 Mar 2024 10:00:00 +0000", 200, true},
               {"soon", 200, false},
               {"Tue, 05 Mar 2024 10:00:00 GMT", 503, false}};
  for (const auto& c : cases) {
    date = c.date;
    status = c.status;
    const DateTime before = DateTime::Now();
    std::vector<DateTime> answers;
    ASSERT_TRUE(Run(NetworkTool::GetNetDateTime([&](DateTime t) { answers.push_back(t); })));
    const DateTime after = DateTime::Now();
    ASSERT_EQ(answers.size(), 1u) << c.date;
    EXPECT_EQ(answers[0], NetworkTool::netTime);
    if (c.fromHeader) {
      EXPECT_EQ(answers[0], (DateTime{2024, 3, 5, 19, 0, 0})) << c.date;
    } else {
      EXPECT_TRUE(before <= answers[0] && answers[0] <= after) << c.date << " " << c.status << ": " << answers[0].ToText();
    }
  }
  server_.Stop();
  std::vector<DateTime> answers;
  ASSERT_TRUE(Run(NetworkTool::GetNetDateTime([&](DateTime t) { answers.push_back(t); })));
  ASSERT_EQ(answers.size(), 1u) << "no server: the device clock";
}

// Only the first three sites are ever asked, one further after each failure; a success stays.
TEST_F(NetworkRoutines, TheFourthConnectivitySiteIsNeverTried) {
  std::map<std::string, int> hits;
  std::mutex lock;
  std::string working;
  for (const char* site : {"/a", "/b", "/c", "/d"})
    server_.raw().Get(site, [&, site](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> hold(lock);
      ++hits[site];
      EXPECT_EQ(req.method, "HEAD");
      res.status = working == site ? 200 : 503;
    });
  server_.Start();
  const std::string base = server_.BaseUrl();
  Set("connectivity_urls=" + base + "/a," + base + "/b," + base + "/c," + base + "/d");
  std::vector<bool> answers;
  for (int i = 0; i < 7; ++i)
    ASSERT_TRUE(Run(NetworkChecker::CheckGoogleConnectivity([&](bool ok) { answers.push_back(ok); })));
  EXPECT_EQ(answers, std::vector<bool>(7, false));
  EXPECT_EQ(NetworkChecker::urlindex, 7);
  const std::map<std::string, int> expected{{"/a", 3}, {"/b", 2}, {"/c", 2}};
  EXPECT_EQ(hits, expected);

  {
    std::lock_guard<std::mutex> hold(lock);
    working = "/b";  // index 7 asks the second site
  }
  ASSERT_TRUE(Run(NetworkChecker::CheckGoogleConnectivity([&](bool ok) { answers.push_back(ok); })));
  EXPECT_TRUE(answers.back());
  EXPECT_EQ(NetworkChecker::urlindex, 7);
  std::lock_guard<std::mutex> hold(lock);
  EXPECT_EQ(hits.count("/d"), 0u);
}

// A body is written piece by piece with a progress call after each; an empty body makes an empty
// file without one; a failed request writes nothing and reports false.
TEST_F(NetworkRoutines, AWholeFileIsWrittenPieceByPiece) {
  const std::string big(2 * FileTool::kPieceBytes + 100, 'x');
  server_.raw().Get("/big", [&](const httplib::Request&, httplib::Response& res) { res.set_content(big, "application/octet-stream"); });
  server_.raw().Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
  server_.raw().Get("/gone", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  server_.Start();
  TempDir dir;
  const struct {
    const char* path;
    std::optional<std::string> body;  // nothing: the download fails
    std::vector<float> progress;
  } cases[] = {
      {"/big", big, {20480.0f / big.size(), 40960.0f / big.size(), 1.0f}},
      {"/empty", std::string(), {}},
      {"/gone", std::nullopt, {}},
  };
  for (const auto& c : cases) {
    const std::filesystem::path file = dir.path() / "nested" / (std::string(c.path + 1) + ".bin");
    std::vector<bool> completions;
    std::vector<float> progress;
    ASSERT_TRUE(Run(FileTool::DownLoadFile(
        server_.BaseUrl() + c.path, file.string(), [&](bool ok) { completions.push_back(ok); },
        [&](float f) { progress.push_back(f); })));
    EXPECT_EQ(completions, std::vector<bool>{c.body.has_value()}) << c.path;
    EXPECT_EQ(progress, c.progress) << c.path;
    if (c.body) {
      const auto written = engine::RegularFile::ReadText(file);
      ASSERT_TRUE(written) << c.path;
      EXPECT_EQ(written.value(), *c.body) << c.path;
    } else {
      EXPECT_FALSE(std::filesystem::exists(file)) << c.path;
    }
  }
}

// A picture from a local file or an address becomes a sprite of the whole picture, pivot in the
// middle; a missing file, an empty address, a failed request or bytes that are no picture call
// nothing back.
TEST_F(NetworkRoutines, APictureComesFromALocalPathOrAnAddress) {
  const std::optional<std::filesystem::path> png = engine::Resources::FullPath("Game/Notes/default/0_note");
  ASSERT_TRUE(png);
  const auto bytes = engine::RegularFile::ReadBytes(*png);
  ASSERT_TRUE(bytes);
  const std::string body(bytes.value().begin(), bytes.value().end());
  const std::shared_ptr<engine::Texture> expected = engine::Texture::FromMemory(bytes.value(), "expected");
  ASSERT_TRUE(expected);
  server_.raw().Get("/icon.png", [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "image/png"); });
  server_.raw().Get("/text", [](const httplib::Request&, httplib::Response& res) { res.set_content("no picture", "text/plain"); });
  server_.Start();
  const struct {
    std::string url;
    bool sprite;
  } cases[] = {{png->string(), true},
               {server_.BaseUrl() + "/icon.png", true},
               {png->string() + ".missing", false},
               {"", false},
               {server_.BaseUrl() + "/missing.png", false},
               {server_.BaseUrl() + "/text", false}};
  for (const auto& c : cases) {
    std::vector<std::shared_ptr<engine::Sprite>> sprites;
    ASSERT_TRUE(Run(FileTool::IEGetSprite2dFromUrl(c.url, [&](std::shared_ptr<engine::Sprite> s) { sprites.push_back(s); })));
    ASSERT_EQ(sprites.size(), c.sprite ? 1u : 0u) << c.url;
    if (!c.sprite) continue;
    ASSERT_TRUE(sprites[0] && sprites[0]->texture) << c.url;
    EXPECT_EQ(sprites[0]->rect.w, expected->width()) << c.url;
    EXPECT_EQ(sprites[0]->rect.h, expected->height()) << c.url;
    EXPECT_EQ(sprites[0]->pivot.x, 0.5f);
    EXPECT_EQ(sprites[0]->pivot.y, 0.5f);
  }
}

}  // namespace
}  // namespace game
