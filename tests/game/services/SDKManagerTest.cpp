#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Settings.h"
#include "game/core/EventManager.h"
#include "game/services/AdController.h"
#include "game/services/AdsEvent.h"
#include "game/services/SDKManager.h"
#include "tests/game/services/LogCapture.h"

namespace game::test {
namespace {

constexpr const char* kEnterGameLine = ">>>>>>>>>>onGame Start, change banner to origin<<<<<<<<<<<<<<<<<<";
constexpr const char* kGameFinishedLine = ">>>>>>>>>>onGame Finished, change banner to fold<<<<<<<<<<<<<<<<<<";

int LinesWith(const LogCapture& log, std::string_view words) {
  int n = 0;
  for (const auto& [level, text] : log.lines) n += text.find(words) != std::string::npos;
  return n;
}

// The first root keeps its object across loads with the facade on it, initialised once; a second
// root (a reloaded start-up scene) removes its own object and registers nothing.
TEST(SDKManager, TheFirstRootRegistersTheServicesOnceAndASecondRootGoes) {
  engine::HeadlessDriver driver;
  engine::SceneManager::RegisterScene(0, "StartUp", [](engine::Scene&) {
    engine::GameObject::Create("SDKManager")->AddComponent<SDKManager>();
  });
  engine::SceneManager::LoadScene(0);
  engine::SceneManager::ProcessPendingLoad();
  driver.Step();
  SDKManager* root = SDKManager::Instance;
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(SDKManager::_rootObj.Get(), root->gameObject());
  EXPECT_EQ(&AdController::Instance(), root->gameObject()->GetComponent<AdController>());

  engine::SceneManager::LoadScene(0);
  engine::SceneManager::ProcessPendingLoad();
  driver.Step(2);
  EXPECT_EQ(SDKManager::Instance, root);
  EXPECT_TRUE(root->IsAlive());
  std::vector<AdController*> facades;
  root->gameObject()->GetComponents(facades);
  EXPECT_EQ(facades.size(), 1u);
  EXPECT_EQ(engine::GameObject::Find("SDKManager"), root->gameObject());  // the second one is gone

  // The facade was initialised once: one banner reaction per post.
  LogCapture log;
  EventManager<GameEventForAds>::PostNotification(GameEventForAds::OnEnterGame, nullptr);
  EventManager<GameEventForAds>::PostNotification(GameEventForAds::OnGameFinished, nullptr);
  EXPECT_EQ(LinesWith(log, kEnterGameLine), 1);
  EXPECT_EQ(LinesWith(log, kGameFinishedLine), 1);
}

// A service already on the root object is neither added again nor initialised by the root.
TEST(SDKManager, AServiceAlreadyOnTheRootIsNotAddedAgain) {
  engine::HeadlessDriver driver;
  engine::GameObject* object = engine::GameObject::Create("SDKManager");
  AdController* present = object->AddComponent<AdController>();
  object->AddComponent<SDKManager>();
  std::vector<AdController*> facades;
  object->GetComponents(facades);
  EXPECT_EQ(facades, std::vector<AdController*>{present});
  LogCapture log;
  EventManager<GameEventForAds>::PostNotification(GameEventForAds::OnEnterGame, nullptr);
  EXPECT_EQ(LinesWith(log, kEnterGameLine), 0);
}

// The game scene's ads component tells the banner each time the scene becomes active.
TEST(AdsEvent, EachActivationSwitchesTheBannerToItsStandardForm) {
  engine::HeadlessDriver driver;
  engine::Settings::Reset();
  AdController::Instance();
  LogCapture log;
  engine::GameObject* scene = engine::GameObject::Create("AdsEvent");
  scene->AddComponent<AdsEvent>();
  scene->SetActive(false);
  scene->SetActive(true);
  EXPECT_EQ(LinesWith(log, kEnterGameLine), 2);
  EXPECT_EQ(LinesWith(log, kGameFinishedLine), 0);
}

}  // namespace
}  // namespace game::test
