// The loading panel carrying a song into the game scene (built in, cached, downloaded, the
// tutorial), back to the menu, and through the start-up bar, with the scene flow's controller
// driving downloads from a test server. The panels it opens are plain stand-ins; the game scene
// holds only a run controller.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "game/content/DataManager.h"
#include "game/content/DownloadMgr.h"
#include "game/content/NetworkTool.h"
#include "game/content/SaveData.h"
#include "game/core/EventManager.h"
#include "game/flow/LoadScene.h"
#include "game/flow/PlayController.h"
#include "game/flow/SceneIndex.h"
#include "game/services/AdScreen.h"
#include "game/services/AdmobManager.h"
#include "game/services/MainAdSdk.h"
#include "game/ui/GameOverPanelUI.h"
#include "game/ui/LoadPanel.h"
#include "tests/game/ui/PanelFixture.h"
#include "tests/support/HttpTestServer.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;

// Counts the note releases of a run, with the virtual time of the first.
class ReleaseProbe : public engine::Component {
 public:
  int count = 0;
  double at = -1;
};

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class LoadPanelTest : public PanelTest {
 protected:
  LoadPanelTest() {
    for (const char* name : {"MainPanel", "PausePanel", "ProtocolPanel", "GameOverPanel"}) StandIn(name);
    DataManager::init();
    SaveData::Instance().isAcceptProctol = true;
    LoadScene::IsLoadSonglistOnline = true;
    NetworkTool::probeWaitSeconds = 0;
    DownloadMgr::Instance().SetTimeouts({3000, 3000});

    engine::SceneManager::RegisterScene(kMenuScene, "Menu", [this](engine::Scene&) { ++menuBuilds; });
    engine::SceneManager::RegisterScene(kGameScene, "Game", [](engine::Scene&) {
      engine::GameObject::Create("PlayController")->AddComponent<PlayController>();
    });
    engine::SceneManager::LoadScene(kMenuScene);
    engine::SceneManager::ProcessPendingLoad();

    engine::GameObject::Create("LoadScene")->AddComponent<LoadScene>();  // drives the downloads
    engine::GameObject* holder = engine::GameObject::Create("ReleaseProbe");
    engine::Object::DontDestroyOnLoad(holder);
    probe = holder->AddComponent<ReleaseProbe>();
    EventManager<GameSceneEvent>::AddListener(GameSceneEvent::LoginNote, probe, [this](engine::Component*) {
      if (probe->count++ == 0) probe->at = driver.now();
    });
  }

  // A plain panel under the name of one the loading panel opens.
  void StandIn(const std::string& name) {
    const fs::path folder = dir_.path() / "resources/UIPanel" / name;
    fs::remove_all(folder);
    fs::create_directories(folder / "prefab");
    std::ofstream(folder / "prefab" / (name + ".json"))
        << R"({"name": ")" << name << R"(", "components": [
             {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
             {"type": "UIBase"}]})";
  }

  static std::shared_ptr<SongData> Song(const std::string& id, const std::string& scene, const std::string& player2,
                                        const std::string& name) {
    auto song = std::make_shared<SongData>();
    song->SongID = id;
    song->SongScene = scene;
    song->Player2 = player2;
    song->SongName = name;
    song->SongJsonName = name;
    return song;
  }
  // A song of the content server, whose bundles the build packed.
  static std::shared_ptr<SongData> Downloaded() { return Song("1034", "scene15", "rival", "bounce"); }

  void Start(const std::shared_ptr<SongData>& song) {
    LoadScene* flow = LoadScene::Instance();
    ASSERT_NE(flow, nullptr);
    flow->LoadGameScene(song, [this] {
      ++actions;
      actionAt = driver.now();
    });
  }

  // What a test reads of the loading panel; -1, empty or false when a part is missing.
  LoadPanel* Panel() const {
    if (!manager) return nullptr;
    const auto& loaded = manager->PanelDict();
    const auto found = loaded.find(UIType::LOAD);
    return found == loaded.end() ? nullptr : dynamic_cast<LoadPanel*>(found->second.Get());
  }
  float Fill() const {
    const LoadPanel* panel = Panel();
    const engine::Image* bar = panel ? panel->bar.Get() : nullptr;
    return bar ? bar->fillAmount : -1;
  }
  std::string Text() const {
    const LoadPanel* panel = Panel();
    const engine::Text* text = panel ? panel->txt.Get() : nullptr;
    return text ? text->text() : std::string();
  }
  bool BackShown() const {
    const LoadPanel* panel = Panel();
    const engine::GameObject* back = panel ? panel->backObj.Get() : nullptr;
    return back && back->activeSelf();
  }
  std::vector<std::shared_ptr<DownloadUnit>> Units() const {
    const LoadPanel* panel = Panel();
    return panel ? panel->downloadUnits : std::vector<std::shared_ptr<DownloadUnit>>{};
  }

  void Cache(const std::string& name, const std::string& bytes) {
    fs::create_directories(DataManager::abBundlePath);
    std::ofstream(fs::path(DataManager::abBundlePath) / name, std::ios::binary) << bytes;
  }
  static std::string Built(const std::string& name) {
    const fs::path file = fs::path(VANTU_BUNDLE_CACHE_DIR) / name;
    EXPECT_TRUE(fs::exists(file)) << file << ": the build copies the content tree's bundles there";
    return Slurp(file);
  }

  // Serves the song bundles: a name in `bundles` as its bytes, cut where `cut` says (that many
  // bytes of each reply, then the connection drops; 0: the whole file).
  void ServeBundles() {
    server.raw().Get("/probe.txt", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    server.raw().Get(R"(/VantuS/Vantu2/V1\.0\.8/([a-z0-9_]+))", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string name = req.matches[1];
      std::shared_ptr<const std::string> bytes;
      std::size_t cut = 0;
      bool hold = false;
      {
        std::lock_guard<std::mutex> guard(lock);
        ++requests[name];
        if (!bundles.count(name)) {
          res.status = 404;
          return;
        }
        bytes = bundles[name];
        cut = cuts[name];
        hold = holdAtHalf;
      }
      if (hold) cut = bytes->size() / 2;
      if (cut == 0) {
        res.set_content(*bytes, "application/octet-stream");
        return;
      }
      // The whole length is announced, `cut` bytes are sent, then the reply stalls or drops.
      auto sent = std::make_shared<std::size_t>(0);
      res.set_content_provider(bytes->size(), "application/octet-stream",
                               [this, bytes, cut, hold, sent](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 if (*sent < cut) {
                                   const std::size_t n = std::min(cut - *sent, length);
                                   sink.write(bytes->data() + offset, n);
                                   *sent += n;
                                   return true;
                                 }
                                 while (hold && !server.Stopping()) server.Nap(5);
                                 return false;
                               });
    });
    ASSERT_TRUE(server.Start());
    DataManager::downloadPath = server.BaseUrl();
    Set("probe_url=" + server.BaseUrl() + "/probe.txt");
  }
  // Frames until `done` holds, for at most ten seconds of real time: the download workers run on
  // their own clock, and frames between two of their requests take no real time.
  bool Pump(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      Step();
      if (done()) return true;
    }
    return false;
  }
  int Requests(const std::string& name) {
    std::lock_guard<std::mutex> guard(lock);
    return requests[name];
  }
  std::string TempFile(const std::string& name) const { return DataManager::abBundlePath + "/" + name + ".temp"; }

  ReleaseProbe* probe = nullptr;
  int menuBuilds = 0;
  int actions = 0;
  double actionAt = -1;

  HttpTestServer server;
  std::mutex lock;
  std::map<std::string, std::shared_ptr<const std::string>> bundles;
  std::map<std::string, std::size_t> cuts;
  std::map<std::string, int> requests;
  bool holdAtHalf = false;
};

// A built-in song fills to 0.4 in 2 s before its stage step; a cached one goes straight to it. The
// stage step runs the caller's action a second later, and the bar shows 100 % from then on.
TEST_F(LoadPanelTest, BuiltInAndCachedSongsStartWithoutDownloadAfterTheirBarAndTheStageStep) {
  struct Case {
    const char* what;
    std::shared_ptr<SongData> song;
    double actionAfter;  // seconds from the start of the load
  };
  Cache("scene15_rival", "stage");
  Cache("scene15_bounce_music", "music");
  const Case cases[] = {
      {"cached", Downloaded(), 1.0},
      {"built in", Song("1002", "scene1", "rival", "daybreak"), 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    actions = 0;
    probe->count = 0;
    const double start = driver.now();
    Start(c.song);
    StepSeconds(c.actionAfter - 0.15);
    EXPECT_EQ(actions, 0);
    EXPECT_LE(Fill(), 0.4f);
    EXPECT_TRUE(Shown(UIType::LOAD));
    StepSeconds(0.3);
    ASSERT_EQ(actions, 1);
    EXPECT_NEAR(actionAt - start, c.actionAfter, 0.1);
    EXPECT_FLOAT_EQ(Fill(), 1);
    EXPECT_EQ(Text(), "Loading...100.00%");
    EXPECT_EQ(probe->count, 1);
    EXPECT_FALSE(Shown(UIType::LOAD));
    EXPECT_EQ(engine::SceneManager::activeScene()->buildIndex(), kGameScene);
    EXPECT_EQ(GameOverPanelUI::SongData, c.song);
  }
  EXPECT_EQ(DownloadMgr::Instance().WorkerCount(), 0);
  EXPECT_FALSE(LoadPanel::downloadError());
}

TEST_F(LoadPanelTest, TheFinalWaitKeepsTheBarFullUntilTheSongListHasBeenRead) {
  Cache("scene15_rival", "stage");
  Cache("scene15_bounce_music", "music");
  LoadScene::IsLoadSonglistOnline = false;
  Start(Downloaded());
  StepSeconds(3);
  EXPECT_EQ(actions, 1);
  EXPECT_TRUE(Shown(UIType::LOAD));
  EXPECT_FLOAT_EQ(Fill(), 1);
  EXPECT_EQ(Text(), "Loading...100.00%");
  EXPECT_EQ(probe->count, 0);
  LoadScene::IsLoadSonglistOnline = true;
  Step();
  EXPECT_EQ(probe->count, 1);
  EXPECT_FALSE(Shown(UIType::LOAD));
}

// Stage bundle cached, music bundle missing: both are queued, the cached one completes after its
// size probe, and once both are in place the panel registers them, starts the run from the
// downloaded chart and releases the notes.
TEST_F(LoadPanelTest, ADownloadedSongStartsFromItsBundlesOnceBothAreInPlace) {
  const std::string stage = Built("scene15_rival"), music = Built("scene15_bounce_music");
  bundles["scene15_rival"] = std::make_shared<const std::string>(stage);
  bundles["scene15_bounce_music"] = std::make_shared<const std::string>(music);
  Cache("scene15_rival", stage);
  ServeBundles();
  Start(Downloaded());
  ASSERT_TRUE(Pump([this] { return probe->count > 0; }));
  EXPECT_EQ(Requests("scene15_rival"), 1);  // the size probe only
  EXPECT_EQ(Requests("scene15_bounce_music"), 2);
  EXPECT_EQ(Slurp(DataManager::abBundlePath + "/scene15_bounce_music"), music);
  EXPECT_TRUE(DataManager::MusicBundleOf(*Downloaded()));
  EXPECT_NE(DataManager::ChartOf("bounce"), nullptr);
  EXPECT_EQ(actions, 0);  // the panel starts this run itself
  EXPECT_FALSE(Shown(UIType::LOAD));
  const auto events = Events("song_bounce");
  ASSERT_EQ(events.size(), 2u);
  for (const auto& event : events) EXPECT_EQ(event["params"], (nlohmann::json{{"AssestBundle", "downloadSuccess"}}));
}

// Half of each bundle is in: the bar shows 0.35. Back then cancels both units and returns to the
// menu; the half files stay for a later attempt to resume.
TEST_F(LoadPanelTest, HalfDownloadedBundlesShowThirtyFivePercentAndBackKeepsTheirTemporaryFiles) {
  bundles["scene15_rival"] = std::make_shared<const std::string>(std::string(64 * 1024, 's'));
  bundles["scene15_bounce_music"] = std::make_shared<const std::string>(std::string(96 * 1024, 'm'));
  holdAtHalf = true;
  ServeBundles();
  Start(Downloaded());
  ASSERT_TRUE(Pump([this] { return Fill() > 0.349f; })) << Fill();
  EXPECT_NEAR(Fill(), 0.35f, 1e-5);
  EXPECT_EQ(Text(), "Loading...35.00%");
  EXPECT_FALSE(BackShown());

  LoadPanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  const auto units = panel->downloadUnits;
  ASSERT_EQ(units.size(), 2u);
  panel->onBackBtn();
  Step(3);
  EXPECT_TRUE(Shown(UIType::MAIN));
  EXPECT_FALSE(Shown(UIType::LOAD));
  for (const auto& unit : units) {
    SCOPED_TRACE(unit->name);
    EXPECT_TRUE(unit->isDelete);
    EXPECT_EQ(fs::file_size(TempFile(unit->name)), bundles[unit->name]->size() / 2);
    EXPECT_FALSE(fs::exists(unit->savePath));
  }
  const auto quit = Events("song_bounce");
  ASSERT_EQ(quit.size(), 1u);
  EXPECT_EQ(quit[0]["params"], (nlohmann::json{{"Quit", "default"}}));
}

// The music keeps dropping its connection: at the third failed attempt the tip and the back button
// show and the error is kept for the runner; the back button leaves, and the next load forgets it.
TEST_F(LoadPanelTest, ACutConnectionShowsTheTipAndTheBackButtonAtTheThirdFailedAttempt) {
  bundles["scene15_rival"] = std::make_shared<const std::string>(std::string(4096, 's'));
  bundles["scene15_bounce_music"] = std::make_shared<const std::string>(std::string(64 * 1024, 'm'));
  cuts["scene15_bounce_music"] = 1000;
  ServeBundles();
  Start(Downloaded());
  ASSERT_TRUE(Pump([] { return LoadPanel::downloadError().has_value(); }));
  EXPECT_GE(Requests("scene15_bounce_music"), 4);  // its size probe and three attempts
  EXPECT_TRUE(BackShown());
  EXPECT_NE(LoadPanel::downloadError()->find("scene15_bounce_music"), std::string::npos) << *LoadPanel::downloadError();
  EXPECT_TRUE(Shown(UIType::TIP));
  const engine::GameObject* tip = engine::GameObject::Find("UICanvas/TipPanel/bg/Text");
  const engine::Text* tipText = tip ? tip->GetComponent<engine::Text>() : nullptr;
  EXPECT_EQ(tipText ? tipText->text() : std::string(), "Please check your network!");
  std::vector<std::string> values;
  for (const auto& event : Events("song_bounce"))
    if (event["params"].contains("AssestBundle")) values.push_back(event["params"]["AssestBundle"]);
  // The stage bundle arrived; the music's failures were reported once, at the third.
  EXPECT_EQ(values, (std::vector<std::string>{"downloadSuccess", "downloadFailed"}));

  ASSERT_TRUE(Tap("LoadPanel/backObj"));
  EXPECT_TRUE(Shown(UIType::MAIN));
  EXPECT_FALSE(Shown(UIType::LOAD));
  const auto units = Units();
  EXPECT_EQ(units.size(), 2u);
  for (const auto& unit : units) EXPECT_TRUE(unit->isDelete) << unit->name;

  Cache("scene15_rival", "stage");
  Cache("scene15_bounce_music", "music");
  Start(Downloaded());
  EXPECT_FALSE(LoadPanel::downloadError());
}

TEST_F(LoadPanelTest, WithoutANetworkAMissingBundleIsNotQueuedAndTheLoadFails) {
  Set("offline=true");
  Start(Downloaded());
  StepSeconds(0.5);
  EXPECT_TRUE(BackShown());
  EXPECT_TRUE(Shown(UIType::TIP));
  EXPECT_EQ(Text(), "Connect to the server...");
  EXPECT_EQ(Fill(), 0);
  EXPECT_TRUE(Units().empty());
  ASSERT_TRUE(LoadPanel::downloadError());
  EXPECT_EQ(*LoadPanel::downloadError(), "scene15_rival, scene15_bounce_music: no network");
  EXPECT_EQ(DownloadMgr::Instance().WorkerCount(), 0);
}

// First run: the tutorial is built in, so it needs no network; its load runs the start-up bar on
// the menu's background and ends on the pause panel instead of releasing the notes.
TEST_F(LoadPanelTest, TheTutorialLoadsOnTheStartUpBarAndEndsOnThePausePanel) {
  SaveData::Instance().isAcceptProctol = false;
  Set("offline=true");
  driver.SetFrameStep(0.05);
  manager->ShowPanel(UIType::LOAD, false);
  LoadPanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  panel->gamebground = std::make_shared<engine::Sprite>();
  panel->mainbground = std::make_shared<engine::Sprite>();
  Start(Song("1001", "scene1", "mate", "tutorial"));
  Step();
  EXPECT_TRUE(Shown(UIType::PROTOCOL));  // the panel's first start on a first run
  const engine::Image* bg = panel->bg.Get();
  const engine::GameObject* logo = panel->Logomusic.Get();
  ASSERT_TRUE(bg && logo);
  EXPECT_EQ(bg->sprite, panel->mainbground);
  EXPECT_FALSE(logo->activeSelf());
  StepSeconds(8);
  EXPECT_GT(Fill(), 0.1f);
  EXPECT_LT(Fill(), 0.95f);
  EXPECT_EQ(Text(), LoadPanel::ProgressText(Fill()));
  StepSeconds(8.9);  // 16 s to 0.95, 0.1 s to full, and the stage step's second
  EXPECT_EQ(actions, 0);
  StepSeconds(0.5);
  EXPECT_EQ(actions, 1);
  EXPECT_TRUE(Shown(UIType::PAUSE));
  EXPECT_FALSE(Shown(UIType::LOAD));
  EXPECT_FALSE(Shown(UIType::PROTOCOL));
  EXPECT_EQ(probe->count, 0);
}

// The start-up bar is full about 16.1 s after it starts; the menu then opens at the first whole
// second at which the song list has been read, and reads it itself after the fifth.
TEST_F(LoadPanelTest, TheStartUpOpensTheMenuAtTheFirstWholeSecondTheListIsReady) {
  struct Case {
    double listReady;  // seconds after the bar is full; negative: never
    double menuAfter;
  };
  const Case cases[] = {{-16, 1}, {2.5, 3}, {-1, 5}};
  driver.SetFrameStep(0.05);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listReady);
    LoadScene::IsLoadSonglistOnline = c.listReady < -10;
    manager->HidePanel(UIType::MAIN, false);
    manager->ShowPanel(UIType::LOAD, false);
    LoadPanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    panel->LoginMainPanel();
    ASSERT_TRUE(driver.RunUntil([this] { return Fill() >= 1; }, 400));
    const double full = driver.now();
    EXPECT_EQ(Text(), "Loading...100.00%");
    ASSERT_TRUE(driver.RunUntil(
        [&] {
          if (c.listReady >= 0 && driver.now() - full >= c.listReady) LoadScene::IsLoadSonglistOnline = true;
          return Shown(UIType::MAIN);
        },
        200));
    EXPECT_NEAR(driver.now() - full, c.menuAfter, 0.08);
    EXPECT_FALSE(Shown(UIType::LOAD));
    EXPECT_TRUE(LoadScene::IsLoadSonglistOnline);
  }
}

// With the ad networks on, the end of the start-up bar shows a loaded interstitial, and each
// second of the wait for the menu asks for the banner (a returning player's first one is the
// collapsible form) 1.5 s later.
TEST_F(LoadPanelTest, TheStartUpShowsTheInterstitialAndAsksForTheBannerAfterItsDelay) {
  for (const char* s : {"ad_standin=networks", "ad_latency_ms=100", "ad_collapsible_banner_id=unit/banner",
                        "ad_interstitial_id=unit/inter"}) {
    Set(s);
  }
  auto* admob = engine::GameObject::Create("SDKManager")->AddComponent<AdmobManager>();
  AdmobManager::SetInstance(admob);
  admob->Init();
  driver.SetFrameStep(0.05);
  for (int i = 0; i < 10; ++i) {  // the interstitial loads; the network's thread delivers it
    Step();
    MainAdSdk::WaitIdle();
  }
  manager->HidePanel(UIType::MAIN, false);
  manager->ShowPanel(UIType::LOAD, false);
  LoadPanel* panel = Panel();
  ASSERT_NE(panel, nullptr);
  panel->LoginMainPanel();
  ASSERT_TRUE(driver.RunUntil([this] { return Fill() >= 1; }, 400));
  EXPECT_TRUE(AdScreen::AdShowing());
  EXPECT_EQ(AdScreen::ShownKind(), AdScreen::Kind::Interstitial);
  const double full = driver.now();
  ASSERT_TRUE(driver.RunUntil([admob] { return admob->IsBannerLoaded(); }, 200));
  EXPECT_NEAR(driver.now() - full, 1 + 1.5 + 0.1, 0.12);
  EXPECT_TRUE(Shown(UIType::MAIN));
}

// Home from the results: the menu scene loads behind a 2-s bar and activates once it is full.
TEST_F(LoadPanelTest, HomeReloadsTheMenuSceneBehindATwoSecondBar) {
  LoadScene* flow = LoadScene::Instance();
  ASSERT_NE(flow, nullptr);
  flow->LoadMainScene();
  StepSeconds(1.9);
  EXPECT_EQ(menuBuilds, 1);
  EXPECT_TRUE(Shown(UIType::LOAD));
  StepSeconds(0.2);
  EXPECT_EQ(menuBuilds, 2);
  EXPECT_FLOAT_EQ(Fill(), 1);
  EXPECT_EQ(Text(), "Loading...100.00%");
  EXPECT_TRUE(Shown(UIType::MAIN));
  EXPECT_FALSE(Shown(UIType::LOAD));
}

}  // namespace
}  // namespace game::test
