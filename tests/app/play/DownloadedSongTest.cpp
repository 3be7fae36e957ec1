// A song that is not on the device, played through the runner as `vantu play` plays it: the
// catalogue refresh brings the server's list, the song's stage and music bundles are downloaded
// (the music cut in the middle and resumed), then opened, registered and played to the results.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/RegularFile.h"
#include "game/content/DataManager.h"
#include "game/content/JsonSong.h"
#include "game/flow/LoadScene.h"
#include "tests/app/play/PlayFixture.h"
#include "tests/support/HttpTestServer.h"
#include "tools/content/ContentServer.h"
#include "tools/content/ContentTree.h"

namespace game::test {
namespace {

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The content server's files for the catalogue: its list of every song, the version file that
// announces it above the built-in one, and the song bundles the build packed.
class DownloadedSong : public PlayRun {
 protected:
  void SetUp() override {
    PlayRun::SetUp();
    const std::string songList = ServerSongListText();
    const std::string version =
        nlohmann::json{{"VersionMd5", LoadScene::CalculateMD5(songList)}, {"priority", 2}}.dump();
    Serve("/VantuS/Vantu2/SongListVersion_new/Version.json", version);
    Serve("/VantuS/Vantu2/SongListVersion_new/SongList.json", songList);
    Serve("/VantuS/Vantu1/OnlineMainPanel_new/onlinesongicon", "covers");
    Serve("/probe.txt", "ok");
    server_.raw().Get("/updateurl", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"head":{"code":"200"},"data":{"url":")" + server_.BaseUrl() + R"("}})", "application/json");
    });
    server_.raw().Get(R"(/VantuS/Vantu2/V1\.0\.8/([a-z0-9_]+))", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string name = req.matches[1];
      std::lock_guard<std::mutex> hold(lock_);
      ++requests_[name];
      if (failing_.count(name)) {
        res.status = 500;
        return;
      }
      const fs::path file = fs::path(VANTU_BUNDLE_CACHE_DIR) / name;
      if (!fs::exists(file)) {
        res.status = 404;
        return;
      }
      auto bytes = std::make_shared<std::string>(Slurp(file));
      if (req.has_header("Range")) {
        rangesFrom_[name].push_back(std::stoll(req.get_header_value("Range").substr(6)));
        res.set_content(*bytes, "application/octet-stream");  // the server cuts out the range asked for
        return;
      }
      if (!cut_.count(name)) {
        res.set_content(*bytes, "application/octet-stream");
        return;
      }
      // The whole file is announced, half of it sent, and the connection dropped.
      res.set_content_provider(bytes->size(), "application/octet-stream",
                               [bytes](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 const std::size_t half = bytes->size() / 2;
                                 if (offset < half) sink.write(bytes->data() + offset, half - offset);
                                 return false;
                               });
    });
    server_.Start();
  }

  void Serve(const std::string& path, std::string body) {
    server_.raw().Get(path, [body = std::move(body)](const httplib::Request&, httplib::Response& res) {
      res.set_content(body, "application/octet-stream");
    });
  }

  /// A headless autoplay run of `song` against this server.
  PlayOptions Online(const std::string& song) const {
    PlayOptions o = Options(song, true);
    const std::string base = server_.BaseUrl();
    for (const std::string& set : {std::string("offline=false"), "asset_server=" + base, "update_server=" + base,
                                   "probe_url=" + base + "/probe.txt"})
      o.settings.push_back(set);
    // The content base comes from the update server's answer.
    o.settings.push_back("content_base=http://127.0.0.1:9");
    return o;
  }

  HttpTestServer server_;
  std::mutex lock_;
  std::map<std::string, int> requests_;
  std::map<std::string, std::vector<long long>> rangesFrom_;
  std::set<std::string> cut_, failing_;
};

TEST_F(DownloadedSong, AServerOnlySongIsDownloadedResumedRegisteredAndPlayed) {
  cut_ = {"scene37_overdrive_music"};
  Start(Online("1110"));
  ASSERT_TRUE(runner_->song());
  EXPECT_EQ(DataManager::downloadPath, server_.BaseUrl());
  // The loading panel downloads the bundles, then registers them and starts the run.
  ASSERT_TRUE(StepUntil([&] { return runner_->released(); }));
  for (const char* name : {"scene37_rival", "scene37_overdrive_music"}) {
    ASSERT_TRUE(fs::exists(Cache() / name)) << name;
    EXPECT_EQ(Slurp(Cache() / name), Slurp(fs::path(VANTU_BUNDLE_CACHE_DIR) / name)) << name;
    EXPECT_FALSE(fs::exists(Cache() / (std::string(name) + ".temp"))) << name;
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    const std::vector<long long>& resumed = rangesFrom_["scene37_overdrive_music"];
    ASSERT_EQ(resumed.size(), 1u) << "the cut download resumed once with a range request";
    const auto size = static_cast<long long>(fs::file_size(Cache() / "scene37_overdrive_music"));
    EXPECT_GT(resumed[0], 0);
    EXPECT_LE(resumed[0], size / 2);
    EXPECT_TRUE(rangesFrom_["scene37_rival"].empty());
  }

  EXPECT_EQ(DataManager::ABDic.count("scene37_rival"), 1u);
  EXPECT_EQ(DataManager::ABDic_music.count("scene37_overdrive"), 1u);
  ASSERT_TRUE(PlayToTheEnd());
  EXPECT_EQ(runner_->record()->Perfect_num, static_cast<int>(PlayerNotes().size()));
}

// The first error report of a bundle download (its third failed attempt) ends the run with 3.
TEST_F(DownloadedSong, ABundleThatCannotBeDownloadedEndsTheStartWithThree) {
  failing_ = {"scene38_rival"};
  PlayRunner runner(Online("1144"));
  ASSERT_EQ(runner.Start(), PlayRunner::kPlayed);
  EXPECT_EQ(runner.RunHeadless(), PlayRunner::kBundlesMissing);
  std::lock_guard<std::mutex> hold(lock_);
  EXPECT_GE(requests_["scene38_rival"], 3);
  EXPECT_FALSE(fs::exists(Cache() / "scene38_rival"));
}

// The content server's own tree, as `vantu content build` writes it and `vantu content serve`
// serves it: the refresh finds the three songs only the server lists, and the last plays.
TEST_F(PlayRun, AServerOnlySongPlaysFromTheContentServersTree) {
  if (!fs::is_directory(fs::path(VANTU_CONTENT_TREE) / "VantuS"))
    GTEST_SKIP() << "this build made no content tree: " << VANTU_CONTENT_TREE;
  namespace content = tools::content;
  const auto items = content::ContentTreeItems(content::ContentSourcesOf(fs::path(VANTU_SOURCE_DIR) / "assets", VANTU_CONTENT_TREE));
  ASSERT_TRUE(items) << items.error().Message();
  ASSERT_TRUE(content::BuildContentTree(items.value(), dir_ / "tree"));
  content::ContentServer server;
  ASSERT_TRUE(server.Start(dir_ / "tree", 0));
  PlayOptions o = Options("1172", true);
  for (const std::string& set : {std::string("offline=false"), "asset_server=" + server.BaseUrl(),
                                 "update_server=" + server.BaseUrl(), "probe_url=" + server.BaseUrl() + "/probe.txt"})
    o.settings.push_back(set);
  Start(o);
  EXPECT_EQ(DataManager::downloadPath, server.BaseUrl());
  for (const int id : {1110, 1144, 1172}) EXPECT_TRUE(DataManager::SongDataList.contains(id)) << id;
  ASSERT_TRUE(PlayToTheEnd());
  EXPECT_EQ(runner_->record()->Perfect_num, static_cast<int>(PlayerNotes().size()));
}

}  // namespace
}  // namespace game::test
