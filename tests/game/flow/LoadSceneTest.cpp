// The start-up controller against a content server on this machine: the content base address from
// the update server, and the song-list refresh's choice of what to download and which list to read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/ResetRegistry.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/RegularFile.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "game/content/DataManager.h"
#include "game/content/NetworkTool.h"
#include "game/content/SaveData.h"
#include "game/flow/LoadScene.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempDir.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// The same strings key the routes, the answers and the hit counts, so a request to some other path
// is not counted.
constexpr const char* kVersionPath = "/VantuS/Vantu2/SongListVersion_new/Version.json";
constexpr const char* kListPath = "/VantuS/Vantu2/SongListVersion_new/SongList.json";
constexpr const char* kCoversPath = "/VantuS/Vantu1/OnlineMainPanel_new/onlinesongicon";

// A content server whose answers a test sets, counting the requests for each path.
class ContentSite {
 public:
  // Routes are registered before the server starts. Each handler looks its answer up when the
  // request arrives, so a test can change answers between requests without restarting the server.
  ContentSite() {
    for (const char* path : {kVersionPath, kListPath, kCoversPath, "/probe.txt", "/updateurl"})
      server_.raw().Get(path, [this, path](const httplib::Request&, httplib::Response& res) {
        std::lock_guard<std::mutex> hold(lock_);
        ++hits_[path];
        const auto& [status, body] = answers_[path];
        res.status = status;
        res.set_content(body, "application/octet-stream");
      });
    server_.Start();
  }
  void Answer(const std::string& path, int status, std::string body) {
    std::lock_guard<std::mutex> hold(lock_);
    answers_[path] = {status, std::move(body)};
  }
  int Hits(const std::string& path) {
    std::lock_guard<std::mutex> hold(lock_);
    // Indexing the map gives 0 for a path that was not requested.
    return hits_[path];
  }
  void ClearHits() {
    std::lock_guard<std::mutex> hold(lock_);
    // Only the counts go; the answers set so far stay in force.
    hits_.clear();
  }
  std::string BaseUrl() { return server_.BaseUrl(); }

 private:
  HttpTestServer server_;
  // Guards answers_ and hits_, which the test and the server's request threads both use.
  std::mutex lock_;
  std::map<std::string, std::pair<int, std::string>> answers_;
  std::map<std::string, int> hits_;
};

// Gives each case a fresh game against one content site. The server's list is the built-in list
// plus song 1110, so finding 1110 in the catalogue tells that the server's list was read. The
// temporary folder and the site last for the whole test, so cached files and answers carry over
// from one FreshStart to the next.
class StartUpController : public testing::Test {
 protected:
  void SetUp() override {
    const std::optional<std::string> builtIn = engine::Resources::LoadText("GameData/SongList");
    ASSERT_TRUE(builtIn);
    builtIn_ = *builtIn;
    // The ordered type keeps the keys in the order of the file. The dumped text is both what the
    // site serves and what gets hashed, so it must not be dumped again in another form.
    nlohmann::ordered_json list = nlohmann::ordered_json::parse(builtIn_);
    list.push_back({{"id", "1110"}, {"scene", "scene37"}, {"player2", "rival"}, {"player1", "hero"},
                    {"song", "overdrive"}, {"isHot", 0}, {"isNew", 1}, {"heroSkin", 1}, {"mateSkin", 1},
                    {"tag", "new"}, {"unlockType", "video"}, {"unlockNum", 100}});
    serverList_ = list.dump();
    site_.Answer("/probe.txt", 200, "ok");
    site_.Answer(kCoversPath, 200, "covers");
  }

  /// A fresh game with the settings pointing at the site and the cache folder in place.
  void FreshStart(bool offline = false) {
    // Old state is cleared first, then the settings, data folder and cache path are put in place,
    // and the driver is built. LoadScene comes last, so it wakes with all of these ready.
    engine::ResetRegistry::ResetAll();
    engine::Settings::Reset();
    const std::string base = site_.BaseUrl();
    for (const std::string& set : {"content_base=" + base, "asset_server=" + base, "update_server=" + base,
                                   "probe_url=" + base + "/probe.txt", std::string("offline=") + (offline ? "1" : "0")})
      ASSERT_TRUE(engine::Settings::Apply(set));
    NetworkTool::probeWaitSeconds = 0;
    ASSERT_TRUE(engine::DataPaths::Init(dir_.path().string()));  // where the analytics lines go
    // Without this the lines of earlier cases would be added to this start's counts.
    fs::remove(dir_.path() / "analytics.jsonl");
    fs::create_directories(Cache());
    DataManager::abBundlePath = Cache().string();
    driver_.emplace();
    load_ = engine::GameObject::Create("LoadScene")->AddComponent<LoadScene>();
  }
  void TearDown() override {
    engine::ResetRegistry::ResetAll();
    engine::Settings::Reset();
  }
  fs::path Cache() const { return dir_.path() / "abBundle2"; }
  /// The analytics lines of this start that name `label`.
  int AnalyticsLinesWith(const std::string& label) const {
    std::ifstream in(dir_.path() / "analytics.jsonl");
    int n = 0;
    // A line counts when it holds both quoted words; the comparison adds 1 or 0. If the file does
    // not exist yet, the first read fails and the result is 0.
    for (std::string line; std::getline(in, line);)
      n += line.find("\"songlist\"") != std::string::npos && line.find("\"" + label + "\"") != std::string::npos;
    return n;
  }
  static std::string Version(const std::string& md5, int priority) {
    return nlohmann::json{{"VersionMd5", md5}, {"priority", priority}}.dump();
  }

  TempDir dir_;
  ContentSite site_;
  std::string builtIn_, serverList_;
  std::optional<engine::HeadlessDriver> driver_;
  // Points to the component of the latest FreshStart, so a pointer copied before another
  // FreshStart must not be used after it.
  LoadScene* load_ = nullptr;
};

// The update server's answer becomes the content base only when it is valid and its address is a
// plain http or https one; otherwise the setting's base stays.
TEST_F(StartUpController, TheContentBaseComesFromAValidAnswerOnly) {
  // The valid address loses its trailing slash when taken. The others each break one condition: a
  // query in the address, a code other than 200 inside the body, an HTTP status of 503 around a
  // good body, and a body that is not JSON.
  const struct {
    int status;
    std::string body;
    bool taken;
  } cases[] = {
      {200, R"({"head":{"code":"200"},"data":{"url":"http://127.0.0.1:9/elsewhere/"}})", true},
      {200, R"({"head":{"code":"200"},"data":{"url":"http://127.0.0.1:9/?next=evil"}})", false},
      {200, R"({"head":{"code":"500"},"data":{"url":"http://127.0.0.1:9"}})", false},
      {503, R"({"head":{"code":"200"},"data":{"url":"http://127.0.0.1:9"}})", false},
      {200, "<html>", false},
  };
  for (const auto& c : cases) {
    FreshStart();
    site_.Answer("/updateurl", c.status, c.body);
    load_->getDownloadUrl();
    // Waits for the settled flag and not for a changed address, because a refused answer leaves
    // the address as it was.
    ASSERT_TRUE(driver_->RunUntil([&] { return load_->contentBaseSettled(); }, 600)) << c.body;
    EXPECT_EQ(DataManager::downloadPath, c.taken ? "http://127.0.0.1:9/elsewhere" : site_.BaseUrl()) << c.body;
  }
}

// What the refresh downloads and which list it reads, from the server's version file, the network
// and what the cache folder holds.
TEST_F(StartUpController, TheRefreshDownloadsAndReadsTheListByMd5AndPriority) {
  // Hashes the exact text the site serves, so an undamaged download matches the announced value.
  const std::string serverMd5 = LoadScene::CalculateMD5(serverList_);
  const std::string builtInMd5 = LoadScene::CalculateMD5(builtIn_);
  enum class Cached { Nothing, Stale, ServerList };
  const struct {
    const char* name;
    bool offline;
    int versionStatus;
    std::string announced;
    // Measured against the built-in list's priority of 1, checked at the end of the loop: 2 is
    // higher, 1 equal and 0 lower. An equal priority still downloads a differing list but does not
    // read it.
    int priority;
    int listStatus;
    Cached cached;
    bool downloads;    // the list is fetched
    bool readsServer;  // the server's list is the catalogue
  } cases[] = {
      {"the built-in list announced", false, 200, builtInMd5, 2, 200, Cached::Nothing, false, false},
      {"equal priority, other list", false, 200, serverMd5, 1, 200, Cached::Nothing, true, false},
      {"higher priority", false, 200, serverMd5, 2, 200, Cached::Nothing, true, true},
      {"higher priority over a stale copy", false, 200, serverMd5, 2, 200, Cached::Stale, true, true},
      {"higher priority, copy in place", false, 200, serverMd5, 2, 200, Cached::ServerList, false, true},
      {"lower priority", false, 200, serverMd5, 0, 200, Cached::Nothing, false, false},
      {"damaged download", false, 200, std::string(32, 'a'), 2, 200, Cached::Nothing, true, false},
      {"no version file", false, 404, serverMd5, 2, 200, Cached::ServerList, false, false},
      {"no network", true, 200, serverMd5, 2, 200, Cached::ServerList, false, false},
      {"the list download fails", false, 200, serverMd5, 2, 500, Cached::Nothing, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Comes before the cache files are arranged, since it creates the folder they go into.
    FreshStart(c.offline);
    site_.ClearHits();
    site_.Answer(kVersionPath, c.versionStatus, Version(c.announced, c.priority));
    site_.Answer(kListPath, c.listStatus, serverList_);
    fs::remove(Cache() / "SongList");
    fs::remove(Cache() / "onlinesongicon");
    if (c.cached != Cached::Nothing) {
      // The stale copy is valid JSON whose hash differs from the announced one, so it has to be
      // fetched again. Binary mode keeps line ends unchanged, which the hash depends on.
      std::ofstream(Cache() / "SongList", std::ios::binary) << (c.cached == Cached::Stale ? "[]" : serverList_);
      std::ofstream(Cache() / "onlinesongicon", std::ios::binary) << "old covers";
    }

    load_->DownLoadSonglistOnline();
    ASSERT_TRUE(driver_->RunUntil([] { return LoadScene::IsLoadSonglistOnline; }, 3000));
    EXPECT_FALSE(LoadScene::songListError());
    EXPECT_EQ(site_.Hits(kVersionPath), c.offline ? 0 : 1);
    // Tests for some request and not exactly one, because a failing list is asked for several
    // times.
    EXPECT_EQ(site_.Hits(kListPath) > 0, c.downloads) << site_.Hits(kListPath);
    // 1110 is only in the server's list, while 1002 must be there whichever list was read.
    EXPECT_EQ(DataManager::SongDataList.contains(1110), c.readsServer);
    EXPECT_TRUE(DataManager::SongDataList.contains(1002));
    // Includes the damaged case: the announced 32 letters do not match the served text, yet the
    // download is still written to the cache and only its use as the catalogue is refused.
    if (c.downloads && c.listStatus == 200) {
      const auto written = engine::RegularFile::ReadText(Cache() / "SongList");
      ASSERT_TRUE(written);
      EXPECT_EQ(written.value(), serverList_);
      // The covers may arrive after the list is ready, so they get a wait of their own.
      ASSERT_TRUE(driver_->RunUntil([&] { return fs::exists(Cache() / "onlinesongicon"); }, 600));
      EXPECT_EQ(engine::RegularFile::ReadText(Cache() / "onlinesongicon").value(), "covers");
      EXPECT_TRUE(driver_->RunUntil([&] { return AnalyticsLinesWith("downloadSuccess") == 2; }, 600));
    }
    if (c.listStatus != 200) {
      EXPECT_GE(site_.Hits(kListPath), 3) << "read when the third attempt failed";
      EXPECT_GE(AnalyticsLinesWith("downloadFail"), 1);
    }
    // The sum is 0 only if neither label was written, so a refresh that fetches nothing must log
    // neither success nor failure.
    if (!c.downloads) {
      EXPECT_EQ(AnalyticsLinesWith("downloadSuccess") + AnalyticsLinesWith("downloadFail"), 0);
    }
    // The announced hash and priority are saved whenever the version file was read, even if no
    // download follows, as with the built-in list announced or a lower priority.
    if (!c.offline && c.versionStatus == 200) {
      EXPECT_EQ(SaveData::Instance().NewSongListMd5, c.announced);
      EXPECT_EQ(SaveData::Instance().NewOnlineMd5_Priority, c.priority);
    } else {
      EXPECT_TRUE(SaveData::Instance().NewSongListMd5.empty());
    }
    // A version request answered with 404 still gives 1; only the offline case, where no request
    // is made, stays at 0.
    EXPECT_EQ(SaveData::Instance().CurclientMd5_Priority, c.offline ? 0 : 1) << "the built-in version is read after the request";
  }
}

}  // namespace
}  // namespace game
