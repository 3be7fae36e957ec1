// The terms at the first start: accepting starts the tutorial through the loading panel, declining
// quits, and the privacy link goes to the page the settings name.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "game/content/SaveData.h"
#include "game/flow/GameManager.h"
#include "game/flow/LoadScene.h"
#include "game/flow/SceneIndex.h"
#include "game/services/AdmobManager.h"
#include "game/services/BannerViewController.h"
#include "game/services/MainAdSdk.h"
#include "tests/game/ui/PanelFixture.h"

namespace game::test {
namespace {

// Runs the terms panel on a fake loading step. The constructor replaces the callback that would
// start a song, so accepting records the song and the follow-up action in two fields instead of
// loading anything. The panel is then shown and stepped for 0.4 s, and the tests count their times
// from there. Each test taps one button and looks at those fields, the panels shown, the quit flag
// or the opened addresses.
class ProtocolPanelTest : public PanelTest {
 protected:
  ProtocolPanelTest() {
    StandIn(UIType::LOAD, R"({"name": "LoadPanel", "components": [{"type": "RectTransform"}, {"type": "UIBase"}]})");
    engine::SceneManager::RegisterScene(kStartUpScene, "StartUp", [](engine::Scene&) {});
    engine::SceneManager::LoadScene(kStartUpScene);
    Step();
    engine::GameObject::Create("LoadScene")->AddComponent<LoadScene>();
    // Set before the panel is shown, so that a tap on accept already finds it. The action is kept
    // but not run.
    LoadScene::loadingPanel.LoginGamePanel = [this](std::shared_ptr<SongData> song, std::function<void()> action) {
      loaded = std::move(song);
      started = std::move(action);
    };
    EXPECT_NE(manager->ShowPanel(UIType::PROTOCOL, true), nullptr);
    StepSeconds(0.4);
  }
  // The callback holds this fixture's address and sits in a static object that outlives it, so it
  // is emptied here.
  ~ProtocolPanelTest() override { LoadScene::loadingPanel = {}; }

  std::shared_ptr<SongData> loaded;
  std::function<void()> started;
};

TEST_F(ProtocolPanelTest, AcceptingLoadsTheTutorialSong) {
  ASSERT_TRUE(Tap("ProtocolPanel/bg/AcceptBtn"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->SongID, "1001");
  EXPECT_EQ(loaded->SongJsonName, "tutorial-easy");
  EXPECT_EQ(loaded->SongName, "tutorial");
  EXPECT_EQ(loaded->SongScene, "scene1");
  EXPECT_EQ(loaded->Player1, "hero");
  EXPECT_EQ(loaded->Player2, "mate");
  EXPECT_EQ(loaded->Difficulty, "-easy");
  // Compares pointers: the current song must be the very object handed to the loader, not an equal
  // copy.
  EXPECT_EQ(GameManager::Instance().curSong, loaded);
  EXPECT_TRUE(started);
  EXPECT_TRUE(SaveData::Instance().isAcceptProctolForAd);
  StepSeconds(0.4);
  EXPECT_TRUE(Shown(UIType::LOAD));
  EXPECT_FALSE(Shown(UIType::PROTOCOL));
  EXPECT_FALSE(engine::Engine::quitRequested());
}

TEST_F(ProtocolPanelTest, AcceptingWithTheNetworksOnShowsTheStandardBanner) {
  for (const char* s : {"ad_standin=networks", "ad_latency_ms=100", "ad_banner_id=unit/banner"}) Set(s);
  auto* admob = engine::GameObject::Create("SDKManager")->AddComponent<AdmobManager>();
  AdmobManager::SetInstance(admob);
  admob->Init();
  // Steps and waits take turns, so that what finishes during one wait can be picked up by the next
  // step.
  auto settle = [this](int frames) {
    for (int i = 0; i < frames; ++i) {
      Step();
      MainAdSdk::WaitIdle();
    }
  };
  settle(5);
  // Five frames after Init there is still no banner, which ties the banner seen later to the tap
  // on accept.
  EXPECT_EQ(BannerViewController::Instance().bannerView(), nullptr);
  ASSERT_TRUE(Tap("ProtocolPanel/bg/AcceptBtn"));
  settle(12);
  EXPECT_TRUE(BannerViewController::Instance().IsBannerOrigin());
  EXPECT_TRUE(admob->IsBannerLoaded());
  EXPECT_NE(engine::GameObject::Find("BannerStrip/banner"), nullptr);
}

TEST_F(ProtocolPanelTest, DecliningAppearsAfterThreeSecondsAndQuits) {
  // The constructor already stepped 0.4 s, so 0.4 + 2.4 = 2.8 s; the next 0.3 s make 3.1 s and
  // pass the three-second mark.
  StepSeconds(2.4);  // 2.8 s shown
  EXPECT_EQ(engine::GameObject::Find("UICanvas/ProtocolPanel/bg/Closs"), nullptr);
  StepSeconds(0.3);
  ASSERT_TRUE(Tap("ProtocolPanel/bg/Closs"));
  EXPECT_TRUE(engine::Engine::quitRequested());
  EXPECT_EQ(loaded, nullptr);
}

TEST_F(ProtocolPanelTest, ThePrivacyLinkOpensThePageOfTheSettings) {
  // The panel is already up when the address changes, so the tap has to use the setting's present
  // value and not one read at the showing.
  Set("privacy_url=https://example.org/our-privacy");
  ASSERT_TRUE(Tap("ProtocolPanel/bg/PolicyBtn"));
  EXPECT_EQ(OpenedUrls(), std::vector<std::string>{"https://example.org/our-privacy"});
  EXPECT_TRUE(Shown(UIType::PROTOCOL));
}

}  // namespace
}  // namespace game::test
