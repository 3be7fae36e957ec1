/*
 * Follows scenes through loading, replacement, held activation and a full reset. Each test
 * registers two scenes by index, each with a builder that creates its objects, and adds listeners
 * that write to a shared log, where component hooks write as well. LoadScene just records a
 * request, and the switch happens when Engine::Step reaches the end of the frame, so a test must
 * step before it looks at the result.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/ResetRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Weak.h"
#include "tests/engine/core/HookLog.h"

using namespace engine;
using enginetest::HookLog;
using Lines = std::vector<std::string>;

namespace {
class SceneManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    // The log is shared by the tests, so lines left by an earlier one would break the exact
    // comparisons.
    HookLog().clear();
    SceneManager::RegisterScene(1, "Menu", [](Scene&) {
      GameObject::Create("MenuRoot")->AddComponent<enginetest::Recorder>("menu");
    });
    SceneManager::RegisterScene(2, "Game", [](Scene& scene) {
      HookLog().push_back("build " + scene.name());
      GameObject::Create("GameRoot");
    });
    SceneManager::AddSceneUnloaded([](Scene& s) { HookLog().push_back("unloaded " + s.name()); });
    SceneManager::AddSceneLoaded([](Scene& s) { HookLog().push_back("loaded " + s.name()); });
  }
};
}  // namespace

TEST_F(SceneManagerTest, LoadingReplacesTheSceneAtTheEndOfTheFrameAndKeepsPersistentObjects) {
  SceneManager::LoadScene(1);
  // Index -1 marks the scene that is active before any registered one has been loaded.
  EXPECT_EQ(SceneManager::activeScene()->buildIndex(), -1) << "nothing changes before the frame ends";
  Engine::Step();
  ASSERT_EQ(SceneManager::activeScene()->name(), "Menu");
  GameObject* keeper = GameObject::Create("SoundManager");
  GameObject* keptChild = GameObject::Create("child", keeper->transform());
  // The call is made on the child, yet the root is kept too: the checks below find both in the
  // persistent scene.
  Object::DontDestroyOnLoad(keptChild);  // keeps the whole tree
  // The weak reference can be tested after the object is destroyed, where a raw pointer would
  // dangle.
  Weak<GameObject> menuRoot = GameObject::Find("MenuRoot");
  ASSERT_TRUE(menuRoot);
  // Drops the lines of the first load, so the comparison covers just the frame that replaces the
  // menu.
  HookLog().clear();

  SceneManager::LoadScene(2);
  // The old scene finishes its frame first. Its objects are then disabled and destroyed, the
  // unload listener runs, and after that the new scene is built and announced.
  Engine::Step();
  // The menu was built at the end of the last frame, so this is its first full frame.
  EXPECT_EQ(HookLog(), (Lines{"menu.Start", "menu.FixedUpdate", "menu.Update", "menu.LateUpdate", "menu.OnDisable", "menu.OnDestroy", "unloaded Menu",
                              "build Game", "loaded Game"}));
  EXPECT_FALSE(menuRoot);
  EXPECT_TRUE(keeper->IsAlive());
  EXPECT_EQ(keeper->scene(), SceneManager::dontDestroyOnLoadScene());
  EXPECT_EQ(keptChild->scene(), SceneManager::dontDestroyOnLoadScene());
  EXPECT_EQ(SceneManager::activeScene()->buildIndex(), 2);
  EXPECT_NE(GameObject::Find("GameRoot"), nullptr);
  EXPECT_EQ(GameObject::Find("SoundManager"), keeper) << "Find also searches the kept objects";
}

TEST_F(SceneManagerTest, AnUnknownIndexIsRefusedAndARemovedListenerIsNotCalled) {
  // Index 7 has no registration, so the request has no effect and the starting scene stays active.
  SceneManager::LoadScene(7);
  Engine::Step();
  EXPECT_EQ(SceneManager::activeScene()->buildIndex(), -1);
  const int id = SceneManager::AddSceneLoaded([](Scene&) { HookLog().push_back("removed listener"); });
  SceneManager::RemoveSceneLoaded(id);
  SceneManager::LoadScene(2);
  Engine::Step();
  EXPECT_EQ(std::count(HookLog().begin(), HookLog().end(), "removed listener"), 0);
}

TEST_F(SceneManagerTest, AnAsyncLoadWaitsWhileActivationIsHeld) {
  auto load = SceneManager::LoadSceneAsync(2);
  // Held before the first step, since an unheld load would be free to activate at the end of that
  // frame.
  load->allowSceneActivation = false;
  Engine::Step();
  Engine::Step();
  EXPECT_FALSE(load->isDone());
  // A held load stops at 0.9, and the last tenth comes with activation.
  EXPECT_FLOAT_EQ(load->progress(), 0.9f);
  EXPECT_EQ(SceneManager::activeScene()->buildIndex(), -1);
  load->allowSceneActivation = true;
  Engine::Step();
  EXPECT_TRUE(load->isDone());
  EXPECT_FLOAT_EQ(load->progress(), 1.0f);
  EXPECT_EQ(SceneManager::activeScene()->name(), "Game");
}

TEST_F(SceneManagerTest, ResetLeavesAnEmptyWorld) {
  SceneManager::LoadScene(1);
  Engine::Step();
  // The kept object matters here: it survives scene loads, so a live count of 0 shows that the
  // reset clears the persistent scene too.
  Object::DontDestroyOnLoad(GameObject::Create("kept"));
  ResetRegistry::ResetAll();
  EXPECT_EQ(ObjectSlots::LiveCount(), 0u);
  EXPECT_EQ(SceneManager::activeScene()->rootCount(), 0);
  EXPECT_EQ(SceneManager::dontDestroyOnLoadScene()->rootCount(), 0);
  HookLog().clear();
  SceneManager::LoadScene(1);  // registrations are gone too
  Engine::Step();
  EXPECT_TRUE(HookLog().empty());
}
