#include "game/content/DownloadMgr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Settings.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using game::DownloadMgr;
using game::DownloadUnit;

std::string Blob(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
  return bytes;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

/// Serves `body` at its offset: a whole reply, or the rest from a range the server grants.
void Serve(const std::string& body, size_t offset, httplib::DataSink& sink) {
  sink.write(body.data() + offset, std::min<size_t>(body.size() - offset, 16384));
}

/// What the handlers of one unit heard, in order: full progress (once in a row), completion, errors.
struct Heard {
  std::vector<std::string> events;
  void Attach(DownloadUnit& unit) {
    unit.progressFun += [this](DownloadUnit&, std::int32_t current, std::int32_t all) {
      progressed = current;
      if (current == all) Add("progress " + std::to_string(current) + "/" + std::to_string(all));
    };
    unit.completeFun += [this](DownloadUnit&) { Add("complete"); };
    unit.errorFun += [this](DownloadUnit&, const std::string& message) { Add("error " + message); };
  }
  void Add(std::string event) {
    if (events.empty() || events.back() != event) events.push_back(std::move(event));
  }
  bool Completed() const { return !events.empty() && events.back() == "complete"; }
  bool Failed() const { return !events.empty() && events.back().rfind("error ", 0) == 0; }
  std::int32_t progressed = 0;
};

class DownloadMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager.SetTimeouts({400, 400});
    manager.SetReachability([this](const std::string&) { return reachable.load(); });
  }
  void TearDown() override {
    manager.Shutdown();
    server.Stop();
  }

  std::shared_ptr<DownloadUnit> Unit(const std::string& path, const std::string& file, std::int32_t size = 0) {
    auto unit = std::make_shared<DownloadUnit>();
    unit->name = file;
    unit->downUrl = server.BaseUrl() + path;
    unit->savePath = (dir.path() / file).string();
    unit->size = size;
    return unit;
  }

  /// Runs frames until `done` holds (true) or ten seconds passed (false).
  bool Pump(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      manager.Update();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  void PumpFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
      manager.Update();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  DownloadMgr& manager = DownloadMgr::Instance();
  HttpTestServer server;
  TempDir dir;
  std::atomic<bool> reachable{true};
  std::atomic<int> requests{0};
};

TEST_F(DownloadMgrTest, FilesAlreadyHereCompleteWithoutATransfer) {
  const std::string body = Blob(5000);
  server.raw().Get("/file", [&](const httplib::Request&, httplib::Response& res) {
    ++requests;
    res.set_content(body, "application/octet-stream");
  });
  ASSERT_TRUE(server.Start());
  struct Case {
    const char* name;
    bool finalFile, tempFile;
    std::int32_t size;
    int requests;  // only the size probe, when no size is given
  };
  const Case cases[] = {
      {"final-probed", true, false, 0, 1},
      {"final-sized", true, false, 5000, 0},
      {"temp-sized", false, true, 5000, 0},
  };
  const std::string kept = std::string(5000, 'k');  // not the server's bytes: nothing was fetched over it
  for (const Case& c : cases) {
    requests = 0;
    auto unit = Unit("/file", c.name, c.size);
    if (c.finalFile) WriteFile(unit->savePath, kept);
    if (c.tempFile) WriteFile(unit->savePath + ".temp", kept);
    Heard heard;
    heard.Attach(*unit);
    manager.DownloadAsync(unit);
    ASSERT_TRUE(Pump([&] { return heard.Completed(); })) << c.name;
    EXPECT_EQ(heard.events, (std::vector<std::string>{"progress 5000/5000", "complete"})) << c.name;
    EXPECT_EQ(requests, c.requests) << c.name;
    EXPECT_EQ(ReadFile(unit->savePath), kept) << c.name;
    EXPECT_FALSE(fs::exists(unit->savePath + ".temp")) << c.name;
  }
}

TEST_F(DownloadMgrTest, AnInterruptedDownloadResumesWithARange) {
  const std::string body = Blob(65536);
  std::mutex mutex;
  std::vector<std::string> ranges;
  server.raw().Get("/big", [&](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard lock(mutex);
      ranges.push_back(req.get_header_value("Range"));
    }
    const bool first = !req.has_header("Range");
    res.set_content_provider(body.size(), "application/octet-stream", [&, first](size_t offset, size_t, httplib::DataSink& sink) {
      if (first && offset >= 20000) {
        server.Nap(3000);  // the first reply stops after 20000 bytes
        return false;
      }
      sink.write(body.data() + offset, std::min<size_t>(first ? 20000 - offset : body.size() - offset, 16384));
      return true;
    });
  });
  ASSERT_TRUE(server.Start());

  auto first = Unit("/big", "big.bin", 65536);
  Heard firstHeard;
  firstHeard.Attach(*first);
  manager.DownloadAsync(first);
  ASSERT_TRUE(Pump([&] { return firstHeard.progressed == 20000; }));
  manager.DeleteDownload(first);
  ASSERT_TRUE(Pump([&] { return manager.WorkerCount() == 0; }));
  EXPECT_EQ(fs::file_size(first->savePath + ".temp"), 20000u) << "a stopped download keeps its bytes";

  auto again = Unit("/big", "big.bin", 65536);
  Heard againHeard;
  againHeard.Attach(*again);
  manager.DownloadAsync(again);
  ASSERT_TRUE(Pump([&] { return againHeard.Completed(); }));
  EXPECT_EQ(ReadFile(again->savePath), body);
  EXPECT_EQ(ranges, (std::vector<std::string>{"", "bytes=20000-"}));
  EXPECT_TRUE(firstHeard.events.empty()) << "a cancelled unit hears nothing";
}

TEST_F(DownloadMgrTest, TwentyFiveUnitsShareTwentyWorkersAndACancelledOneIsDropped) {
  manager.SetTimeouts({5000, 5000});  // the replies wait for the test
  std::atomic<bool> release{false};
  std::atomic<int> active{0}, most{0};
  server.raw().Get(R"(/hold/(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
    ++requests;
    most = std::max(most.load(), ++active);
    while (!release && !server.Stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    --active;
    res.set_content("file " + req.matches[1].str(), "text/plain");
  });
  ASSERT_TRUE(server.Start());

  std::vector<std::shared_ptr<DownloadUnit>> units;
  std::vector<Heard> heard(25);
  for (int i = 0; i < 25; ++i) {
    const std::string file = "file " + std::to_string(i);
    units.push_back(Unit("/hold/" + std::to_string(i), std::to_string(i) + ".txt", static_cast<std::int32_t>(file.size())));
    heard[static_cast<size_t>(i)].Attach(*units.back());
    manager.DownloadAsync(units.back());
  }
  int mostWorkers = 0;
  const auto watch = [&] {
    mostWorkers = std::max(mostWorkers, manager.WorkerCount());
    return true;
  };
  ASSERT_TRUE(Pump([&] { return watch() && active == 20; }));
  PumpFrames(20);
  EXPECT_EQ(active, 20) << "the other five wait in the queue";
  manager.DeleteDownload(units[22]);  // still queued: no worker has it
  release = true;
  ASSERT_TRUE(Pump([&] {
    watch();
    for (int i = 0; i < 25; ++i)
      if (i != 22 && !heard[static_cast<size_t>(i)].Completed()) return false;
    return true;
  }));
  PumpFrames(10);
  EXPECT_LE(mostWorkers, DownloadMgr::MAX_THREAD_COUNT);
  EXPECT_EQ(most, 20);
  EXPECT_EQ(requests, 24);
  EXPECT_TRUE(heard[22].events.empty());
  EXPECT_FALSE(fs::exists(units[22]->savePath + ".temp"));
  EXPECT_EQ(ReadFile(units[24]->savePath), "file 24");
}

TEST_F(DownloadMgrTest, AThrowingCompletionHandlerDoesNotStopTheOtherReports) {
  server.raw().Get("/small", [](const httplib::Request&, httplib::Response& res) { res.set_content("small", "text/plain"); });
  ASSERT_TRUE(server.Start());
  std::vector<std::string> errors;
  auto previous = engine::Log::SetSink([&](engine::LogLevel level, std::string_view line) {
    if (level == engine::LogLevel::Error) errors.emplace_back(line);
  });
  auto throwing = Unit("/small", "a.txt", 5);
  auto quiet = Unit("/small", "b.txt", 5);
  throwing->completeFun += [](DownloadUnit&) { throw std::runtime_error("handler failed"); };
  Heard heard;
  heard.Attach(*quiet);
  manager.DownloadAsync(throwing);
  manager.DownloadAsync(quiet);
  const bool done = Pump([&] { return heard.Completed() && !errors.empty(); });
  engine::Log::SetSink(previous);
  ASSERT_TRUE(done);
  EXPECT_EQ(errors, (std::vector<std::string>{"UpdateComplete handler failed"}));
}

TEST_F(DownloadMgrTest, ErrorHandlersHearTheThirdTenthAndHundredthFailedAttempt) {
  server.raw().Get("/fail", [&](const httplib::Request&, httplib::Response& res) {
    ++requests;
    res.status = 503;
    res.set_content("busy", "text/plain");
  });
  ASSERT_TRUE(server.Start());
  auto unit = Unit("/fail", "fail.bin", 10);
  std::vector<int> reportedAt;
  std::string message;
  unit->errorFun += [&](DownloadUnit&, const std::string& text) {
    reportedAt.push_back(requests);  // one request an attempt, and no retry before the report
    message = text;
  };
  manager.DownloadAsync(unit);
  ASSERT_TRUE(Pump([&] { return requests >= 105; }));
  EXPECT_EQ(reportedAt, (std::vector<int>{3, 10, 100}));
  EXPECT_EQ(message.rfind("Download Error the server answered 503", 0), 0u) << message;
  EXPECT_FALSE(fs::exists(unit->savePath)) << "an error page is never the file";
  EXPECT_EQ(fs::file_size(unit->savePath + ".temp"), 0u);
}

TEST_F(DownloadMgrTest, AWrongMd5IsFetchedAgainOnceWithinTheAttempt) {
  const std::string right = "0123456789";  // MD5 781e5e245d69b566979b86e28d23f2c7
  for (const bool alwaysWrong : {false, true}) {
    std::atomic<int> served{0};
    HttpTestServer md5Server;
    md5Server.raw().Get("/md5", [&](const httplib::Request&, httplib::Response& res) {
      res.set_content(++served == 1 || alwaysWrong ? "9876543210" : right, "text/plain");
    });
    ASSERT_TRUE(md5Server.Start());
    auto unit = std::make_shared<DownloadUnit>();
    unit->name = "md5";
    unit->downUrl = md5Server.BaseUrl() + "/md5";
    unit->savePath = (dir.path() / (alwaysWrong ? "wrong.txt" : "right.txt")).string();
    unit->size = 10;
    unit->md5 = "781e5e245d69b566979b86e28d23f2c7";
    Heard heard;
    heard.Attach(*unit);
    manager.DownloadAsync(unit);
    ASSERT_TRUE(Pump([&] { return heard.Completed() || heard.Failed(); }));
    if (alwaysWrong) {
      EXPECT_EQ(heard.events.back(), "error Check MD5 Error ");
      EXPECT_EQ(served, 6) << "two downloads in each of three attempts";
      EXPECT_FALSE(fs::exists(unit->savePath));
    } else {
      EXPECT_EQ(heard.events, (std::vector<std::string>{"progress 10/10", "complete"}));
      EXPECT_EQ(served, 2);
      EXPECT_EQ(ReadFile(unit->savePath), right);
    }
    manager.Shutdown();
  }
}

TEST_F(DownloadMgrTest, OnlyTheFileItselfOrItsRestIsWritten) {
  const std::string body = Blob(30000);
  // Ignores the range asked for and answers with the whole file.
  server.raw().Get("/whole", [&](const httplib::Request& req, httplib::Response& res) {
    const_cast<httplib::Request&>(req).ranges.clear();
    res.set_content(body, "application/octet-stream");
  });
  server.raw().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content(std::string(30000, 'e'), "text/html");
  });
  ASSERT_TRUE(server.Start());
  struct Case {
    const char* path;
    std::size_t tempBytes;  // of 'X', left by an earlier attempt
    std::int32_t size;
    const char* error;      // the error handlers' message begins so; nullptr: the file arrives whole
    bool tempKept;
  };
  const Case cases[] = {
      {"/whole", 5, 30000, nullptr, false},      // a whole file answering a range replaces the partial one
      {"/whole", 30005, 30000, nullptr, false},  // a temporary file longer than the file is not a piece of it
      {"/whole", 0, 20000, "Download Error the reply runs past the file's size of 20000 bytes", false},
      {"/whole", 0, 40000, "Download Error the reply ended at byte 30000 of 40000", true},
      {"/missing", 5, 30000, "Download Error the server answered 404", true},
      {"/missing", 5, 0, "Request File Length Error the server answered 404", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    auto unit = Unit(c.path, "case" + std::to_string(n++) + ".bin", c.size);
    if (c.tempBytes) WriteFile(unit->savePath + ".temp", std::string(c.tempBytes, 'X'));
    Heard heard;
    heard.Attach(*unit);
    manager.DownloadAsync(unit);
    ASSERT_TRUE(Pump([&] { return heard.Completed() || heard.Failed(); })) << unit->name;
    manager.DeleteDownload(unit);
    if (!c.error) {
      EXPECT_TRUE(heard.Completed()) << unit->name;
      EXPECT_EQ(ReadFile(unit->savePath), body) << unit->name;
      continue;
    }
    EXPECT_EQ(heard.events.back().rfind(std::string("error ") + c.error, 0), 0u) << unit->name << ": " << heard.events.back();
    EXPECT_EQ(unit->size, c.size) << "an error page's length is not the file's size";
    EXPECT_FALSE(fs::exists(unit->savePath)) << unit->name;
    EXPECT_EQ(fs::exists(unit->savePath + ".temp"), c.tempKept) << unit->name;
    if (c.path == std::string("/missing")) {
      EXPECT_EQ(ReadFile(unit->savePath + ".temp"), "XXXXX") << "nothing of an error page is written";
    }
  }
}

TEST_F(DownloadMgrTest, ASecondUnitForTheSamePathJoinsTheJob) {
  const std::string body = Blob(40000);
  server.raw().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
    ++requests;
    res.set_content_provider(body.size(), "application/octet-stream", [&](size_t offset, size_t, httplib::DataSink& sink) {
      server.Nap(5);
      Serve(body, offset, sink);
      return true;
    });
  });
  ASSERT_TRUE(server.Start());
  auto first = Unit("/slow", "same.bin", 40000);
  auto second = Unit("/slow", "same.bin", 40000);
  Heard firstHeard, secondHeard;
  firstHeard.Attach(*first);
  secondHeard.Attach(*second);
  manager.DownloadAsync(first);
  manager.DownloadAsync(second);
  ASSERT_TRUE(Pump([&] { return firstHeard.Completed() && secondHeard.Completed(); }));
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(ReadFile(first->savePath), body);
  EXPECT_EQ(firstHeard.events, secondHeard.events);
}

TEST_F(DownloadMgrTest, ShutdownStopsRunningJobsAndTheManagerWorksAfterIt) {
  server.raw().Get("/stall", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(1000, "text/plain", [&](size_t offset, size_t, httplib::DataSink& sink) {
      if (offset > 0) {
        server.Nap(5000);
        return false;
      }
      sink.write("0123456789", 10);
      return true;
    });
  });
  server.raw().Get("/small", [](const httplib::Request&, httplib::Response& res) { res.set_content("small", "text/plain"); });
  ASSERT_TRUE(server.Start());
  std::vector<Heard> heard(3);
  std::vector<std::shared_ptr<DownloadUnit>> units;
  for (int i = 0; i < 3; ++i) {
    units.push_back(Unit("/stall", "stall" + std::to_string(i), 1000));
    heard[static_cast<size_t>(i)].Attach(*units.back());
    manager.DownloadAsync(units.back());
  }
  ASSERT_TRUE(Pump([&] {
    for (const Heard& h : heard)
      if (h.progressed != 10) return false;
    return true;
  }));
  manager.Shutdown();
  EXPECT_EQ(manager.WorkerCount(), 0);
  PumpFrames(5);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(heard[static_cast<size_t>(i)].events.empty());
    EXPECT_EQ(fs::file_size(units[static_cast<size_t>(i)]->savePath + ".temp"), 10u);
  }

  auto after = Unit("/small", "after.txt");
  Heard afterHeard;
  afterHeard.Attach(*after);
  manager.DownloadAsync(after);
  ASSERT_TRUE(Pump([&] { return afterHeard.Completed(); }));
  EXPECT_EQ(ReadFile(after->savePath), "small");
}

TEST_F(DownloadMgrTest, FailedJobsWaitForTheNetwork) {
  server.raw().Get("/flaky", [&](const httplib::Request&, httplib::Response& res) {
    if (++requests == 1) res.status = 500;
    res.set_content("flaky", "text/plain");
  });
  ASSERT_TRUE(server.Start());
  reachable = false;
  auto unit = Unit("/flaky", "flaky.txt", 5);
  Heard heard;
  heard.Attach(*unit);
  manager.DownloadAsync(unit);  // queueing starts a worker whatever the network says
  ASSERT_TRUE(Pump([&] { return requests == 1 && manager.WorkerCount() == 0; }));
  PumpFrames(30);
  EXPECT_EQ(requests, 1) << "no retry while the device is offline";
  reachable = true;
  ASSERT_TRUE(Pump([&] { return heard.Completed(); }));
  EXPECT_EQ(requests, 2);
}

TEST(DownloadReachability, OfflineSettingAndThisMachine) {
  EXPECT_TRUE(DownloadMgr::DeviceReaches("http://127.0.0.1:8642/x"));
  EXPECT_TRUE(DownloadMgr::DeviceReaches("http://localhost/x"));
  ASSERT_TRUE(engine::Settings::Apply("offline=true"));
  EXPECT_FALSE(DownloadMgr::DeviceReaches("http://127.0.0.1:8642/x"));
  engine::Settings::Reset();
}

}  // namespace
