#include "game/runner/GameScenes.h"

#include <memory>

#include "engine/assets/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "game/content/JsonSong.h"
#include "game/flow/LoadScene.h"
#include "game/flow/PlayShortcuts.h"
#include "game/flow/SceneIndex.h"
#include "game/flow/SoundManager.h"
#include "game/play/BigBox.h"
#include "game/services/AdsEvent.h"
#include "game/services/AudioManager.h"
#include "game/services/SDKManager.h"
#include "game/ui/ShowPanel.h"
#include "game/ui/UIManager.h"

namespace game {
namespace {

constexpr const char* kPlayScreen = "Prefabs/PlayScreen";

// The objects of the whole run: the persistent singletons, the services, the panel layer, the
// start-up controller, which runs the start-up sequence when it starts, and the results display.
void BuildStartUp(const GameSceneOptions& options) {
  engine::GameObject::Create("SoundManager")->AddComponent<SoundManager>();
  engine::GameObject::Create("AudioManager")->AddComponent<AudioManager>();
  engine::GameObject::Create("JsonSong")->AddComponent<JsonSong>();
  engine::GameObject::Create("SDKManager")->AddComponent<SDKManager>();
  UIManager::Create();
  // The start-up controller starts first: its sequence reads the saved state the others start from.
  LoadScene* load = engine::GameObject::Create("LoadScene")->AddComponent<LoadScene>();
  if (load) load->startUpOnStart = true;
  // The results display: the loading panel's start-up bar, then the results and the revive offers.
  if (ShowPanel* results = engine::GameObject::Create("ShowPanel")->AddComponent<ShowPanel>())
    results->openLoadOnStart = options.startAtMenu;
}

// The menu scene: the menu itself is a panel of the panel layer, drawn over an empty scene.
void BuildMenu() { engine::GameObject::Create("MenuScene"); }

// The play screen's top objects become the scene's roots ("Background", "BGCamera", "Canvas", ...).
// They are built under a held holder (the HUD, sights, lanes and zones come from their own prefabs,
// included by path) and woken one by one in their order, so each finds the roots before it by path.
void BuildGame(const engine::Prefab& prefab) {
  engine::GameObject* holder = engine::GameObject::Create("PlayScreenHolder");
  holder->SetActive(false);
  engine::GameObject* screen = prefab.Instantiate(holder->transform());
  if (!screen) {
    engine::Object::DestroyImmediate(holder);
    engine::Log::Error("The play screen could not be built; the game scene is empty");
    return;
  }
  while (screen->transform()->childCount() > 0) screen->transform()->GetChild(0)->SetParent(nullptr, false);
  engine::Object::Destroy(holder);
  // The note field shows the tutorial's tip after a rewind.
  if (engine::GameObject* canvas = engine::GameObject::Find("Canvas"); canvas && BigBox::Instance)
    if (engine::Transform* tip = canvas->transform()->Find("Tip")) BigBox::Instance->xinshoutip = tip->gameObject();
  engine::GameObject::Create("PlayShortcuts")->AddComponent<PlayShortcuts>();
  engine::GameObject::Create("AdsEvent")->AddComponent<AdsEvent>();
}

}  // namespace

bool RegisterGameScenes(const GameSceneOptions& options) {
  std::shared_ptr<engine::Prefab> playScreen = engine::Prefab::Load(kPlayScreen);
  if (!playScreen) return false;
  engine::SceneManager::RegisterScene(kStartUpScene, "StartUp", [options](engine::Scene&) { BuildStartUp(options); });
  engine::SceneManager::RegisterScene(kMenuScene, "Menu", [](engine::Scene&) { BuildMenu(); });
  engine::SceneManager::RegisterScene(kGameScene, "Game",
                                      [playScreen](engine::Scene&) { BuildGame(*playScreen); });
  return true;
}

}  // namespace game
