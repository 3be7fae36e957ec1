// The start-up controller's moves between the scenes, over three small scenes and a panel layer
// that records what it is asked: into a song from each scene, back to the menu behind the results,
// home from the results, the second controller of a reloaded start-up scene, and the start-up
// sequence on a data directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/ResetRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Settings.h"
#include "game/content/DataManager.h"
#include "game/core/PanelRequests.h"
#include "game/flow/LoadScene.h"
#include "game/flow/SceneIndex.h"
#include "tests/support/TempDir.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// What the panel layer and the loading panel were asked, in order.
std::vector<std::string> asked;

bool RecordShow(UIType type, bool) {
  asked.push_back("show " + std::string(UIName(type)));
  return true;
}
void RecordHide(UIType type, bool) { asked.push_back("hide " + std::string(UIName(type))); }
bool NeverActive(UIType) { return false; }
void NoTip(std::string_view, float, bool) {}

class SceneFlow : public testing::Test {
 protected:
  void SetUp() override {
    engine::ResetRegistry::ResetAll();
    asked.clear();
    for (int index : {kStartUpScene, kMenuScene, kGameScene})
      engine::SceneManager::RegisterScene(index, "scene" + std::to_string(index), [index](engine::Scene&) {
        engine::GameObject::Create("marker" + std::to_string(index));
      });
    PanelRequests::Install({&RecordShow, &RecordHide, &NeverActive, &NoTip});
    LoadScene::loadingPanel.LoginGamePanel = [](std::shared_ptr<SongData> song, std::function<void()> action) {
      asked.push_back("LoginGamePanel " + song->SongID + (action ? " with action" : ""));
    };
    LoadScene::loadingPanel.LoginGameToMainPanel = [this](std::shared_ptr<engine::SceneLoad> operation) {
      asked.push_back(std::string("LoginGameToMainPanel") + (operation->allowSceneActivation ? "" : " held"));
      operation_ = std::move(operation);
    };
  }
  void TearDown() override {
    PanelRequests::Install({});
    LoadScene::loadingPanel = {};
    engine::ResetRegistry::ResetAll();
  }
  // Loads a scene now and makes the controller, kept across loads, unless it exists.
  LoadScene* In(int scene) {
    engine::SceneManager::LoadScene(scene);
    engine::SceneManager::ProcessPendingLoad();
    if (!LoadScene::Instance()) engine::GameObject::Create("LoadScene")->AddComponent<LoadScene>();
    return LoadScene::Instance();
  }
  static int Active() { return engine::SceneManager::activeScene()->buildIndex(); }

  engine::HeadlessDriver driver_;
  std::shared_ptr<engine::SceneLoad> operation_;
};

TEST_F(SceneFlow, ASongStartsThroughTheLoadingPanelFromEachScene) {
  for (int scene : {kStartUpScene, kMenuScene, kGameScene}) {
    asked.clear();
    LoadScene* load = In(scene);
    auto song = std::make_shared<SongData>();
    song->SongID = "1002";
    bool ran = false;
    load->LoadGameScene(song, [&ran] { ran = true; });
    driver_.Step(3);
    // The panel is open before the routine hands it the song, once; the action is the panel's to run.
    EXPECT_EQ(asked, (std::vector<std::string>{"show LoadPanel", "LoginGamePanel 1002 with action"})) << scene;
    EXPECT_FALSE(ran);
    EXPECT_EQ(Active(), scene);  // the loading panel loads the game scene itself
  }
}

TEST_F(SceneFlow, TheMenuSceneLoadsBehindTheResults) {
  // From the game scene: the action, then the menu scene; no menu panel (the results stand over it).
  LoadScene* load = In(kGameScene);
  load->LoadGametoMain([] { asked.push_back("action"); });
  EXPECT_EQ(asked, (std::vector<std::string>{"action"}));
  driver_.Step(1);
  EXPECT_EQ(Active(), kMenuScene);
  EXPECT_EQ(LoadScene::Instance(), load);  // the controller survives the load
  EXPECT_TRUE(engine::GameObject::Find("marker1"));
  EXPECT_FALSE(engine::GameObject::Find("marker2"));

  // From any other scene the menu opens first.
  asked.clear();
  In(kStartUpScene)->LoadGametoMain([] { asked.push_back("action"); });
  EXPECT_EQ(asked, (std::vector<std::string>{"show MainPanel", "action"}));
  driver_.Step(1);
  EXPECT_EQ(Active(), kMenuScene);
}

TEST_F(SceneFlow, HomeReloadsTheMenuSceneOnlyWhenTheBarLetsIt) {
  LoadScene* load = In(kMenuScene);
  engine::GameObject* before = engine::GameObject::Find("marker1");
  load->LoadMainScene();
  driver_.Step(2);
  EXPECT_EQ(asked, (std::vector<std::string>{"hide GameOverPanel", "show LoadPanel", "LoginGameToMainPanel held"}));
  ASSERT_TRUE(operation_);
  driver_.Step(10);
  EXPECT_EQ(engine::GameObject::Find("marker1"), before);  // held: the old menu scene stays
  EXPECT_FALSE(operation_->isDone());
  operation_->allowSceneActivation = true;
  driver_.Step(2);
  EXPECT_TRUE(operation_->isDone());
  EXPECT_EQ(Active(), kMenuScene);
  EXPECT_NE(engine::GameObject::Find("marker1"), nullptr);
  EXPECT_EQ(LoadScene::Instance(), load);
}

TEST_F(SceneFlow, ASecondControllerDestroysItselfAndTheFirstRunsOn) {
  LoadScene* first = In(kStartUpScene);
  engine::GameObject* second = engine::GameObject::Create("LoadScene2");
  second->AddComponent<LoadScene>();
  driver_.Step(1);
  EXPECT_FALSE(engine::GameObject::Find("LoadScene2"));
  EXPECT_EQ(LoadScene::Instance(), first);
  // The survivor still moves the game along.
  first->LoadGametoMain({});
  driver_.Step(1);
  EXPECT_EQ(Active(), kMenuScene);
  EXPECT_EQ(LoadScene::Instance(), first);
}

TEST_F(SceneFlow, StartUpSetsTheDataPathsLooksForTheLegacySaveAndReadsTheList) {
  TempDir dir;
  ASSERT_TRUE(engine::DataPaths::Init(dir.path().string()));
  ASSERT_TRUE(engine::Preferences::Open(engine::DataPaths::PreferencesFile()));
  // A legacy file that cannot be read is set aside where the start-up looked for it.
  fs::create_directories(dir.path() / "SavaData");
  std::ofstream(dir.path() / "SavaData" / "data.json") << "not a save";
  ASSERT_TRUE(engine::Settings::Apply("offline=true"));

  LoadScene* load = In(kStartUpScene);
  load->startUpOnStart = true;
  ASSERT_TRUE(driver_.RunUntil([load] { return LoadScene::IsLoadSonglistOnline && load->contentBaseSettled(); }, 600));
  EXPECT_TRUE(load->startedUp());
  EXPECT_EQ(fs::path(DataManager::savePath), dir.path() / "SavaData" / "data.json");
  EXPECT_EQ(fs::path(DataManager::abBundlePath), dir.path() / "abBundle2");
  EXPECT_EQ(DataManager::promoPath, (dir.path() / "Promotion" / "savePath").string() + "/");
  EXPECT_TRUE(fs::exists(DataManager::savePath + ".broken"));
  EXPECT_FALSE(LoadScene::songListError());
  EXPECT_FALSE(DataManager::SongList.empty());
  EXPECT_TRUE(DataManager::songAtlas);

  // The sequence runs once: a second call changes nothing.
  const std::size_t songs = DataManager::SongList.size();
  load->StartUp();
  driver_.Step(2);
  EXPECT_EQ(DataManager::SongList.size(), songs);
  engine::Preferences::Close();
  engine::Settings::Reset();
}

}  // namespace
}  // namespace game
