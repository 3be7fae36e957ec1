#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Weak.h"
#include "tests/engine/core/HookLog.h"

using engine::Engine;
using engine::GameObject;
using engine::Object;
using engine::Weak;
using enginetest::HookLog;
using enginetest::Recorder;
using Lines = std::vector<std::string>;

namespace {

// Counts its own destructor runs, to tell when memory is actually freed.
class Counted : public engine::Component {
 public:
  explicit Counted(int& destroyed) : destroyed_(&destroyed) {}
  ~Counted() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

// A component with no behaviour of its own.
class Plain : public engine::Component {};

// Calls a function from its Update every frame.
class EachUpdate : public engine::Component {
 public:
  explicit EachUpdate(std::function<void()> f) : f_(std::move(f)) {}

 protected:
  void Update() override { f_(); }

 private:
  std::function<void()> f_;
};

class DestructionTest : public testing::Test {
 protected:
  void SetUp() override { HookLog().clear(); }
};

}  // namespace

TEST_F(DestructionTest, EveryHandleIntoADestroyedTreeDiesAtOnceAndMemoryGoesAtTheEndOfTheFrame) {
  int freed = 0;
  GameObject* root = GameObject::Create("root");
  GameObject* child = GameObject::Create("child", root->transform());
  auto* component = child->AddComponent<Counted>(freed);
  Weak<GameObject> rootHandle(root), childHandle(child);
  Weak<engine::Component> componentHandle(component);
  ASSERT_TRUE(rootHandle && childHandle && componentHandle);

  Object::Destroy(root);
  EXPECT_FALSE(rootHandle);
  EXPECT_FALSE(childHandle);
  EXPECT_EQ(componentHandle.Get(), nullptr);
  EXPECT_EQ(child->GetComponent<Counted>(), nullptr) << "a dying component is not found any more";
  EXPECT_EQ(freed, 0) << "memory stays until the end of the frame";
  Engine::Step();
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(engine::ObjectSlots::LiveCount(), 0u);

  // A new object may take the freed slot; the old handles must not see it.
  GameObject* next = GameObject::Create("next");
  EXPECT_FALSE(rootHandle);
  EXPECT_FALSE(childHandle);
  EXPECT_EQ(Weak<GameObject>(next).Get(), next);
  EXPECT_TRUE(Weak<GameObject>().IsNone());
  EXPECT_FALSE(Weak<GameObject>());
}

TEST_F(DestructionTest, AReusedSlotLeavesTheOldHandlesDead) {
  GameObject* first = GameObject::Create("first");
  auto* component = first->AddComponent<Plain>();
  const Weak<GameObject> oldObject(first);
  const Weak<engine::Component> oldComponent(component);
  Object::DestroyImmediate(first);

  // The freed slots are handed out again, last freed first: the new objects sit where the old did.
  GameObject* second = GameObject::Create("second");
  auto* replacement = second->AddComponent<Plain>();
  const Weak<GameObject> newObject(second);
  const Weak<engine::Component> newComponent(replacement);
  std::vector<std::uint32_t> oldSlots{oldObject.id().index, oldComponent.id().index};
  std::vector<std::uint32_t> newSlots{newObject.id().index, newComponent.id().index};
  std::sort(oldSlots.begin(), oldSlots.end());
  std::sort(newSlots.begin(), newSlots.end());
  ASSERT_EQ(oldSlots, newSlots);

  EXPECT_EQ(oldObject.Get(), nullptr);
  EXPECT_EQ(oldComponent.Get(), nullptr);
  EXPECT_FALSE(oldObject == newObject);
  EXPECT_EQ(newObject.Get(), second);
  EXPECT_EQ(newComponent.Get(), replacement);
}

TEST_F(DestructionTest, ADestroyedObjectTakesNoComponents) {
  GameObject* object = GameObject::Create("object");
  Object::Destroy(object);
  EXPECT_EQ(object->AddComponent<Plain>(), nullptr);
  EXPECT_EQ(object->componentCount(), 0);
  Engine::Step();
}

TEST_F(DestructionTest, AnObjectDestroyedInUpdateGetsNoFurtherHooksThatFrame) {
  // "a" destroys "b" from its Update; "b" comes later in the walk and must not be updated.
  GameObject* b = nullptr;
  GameObject::Create("a")->AddComponent<EachUpdate>([&] {
    if (b) Object::Destroy(b);
  });
  b = GameObject::Create("b");
  b->AddComponent<Recorder>("b");
  HookLog().clear();
  Engine::Step();
  EXPECT_EQ(HookLog(), (Lines{"b.Start", "b.OnDisable", "b.OnDestroy"}));
}

TEST_F(DestructionTest, ChangingTheTreeWhileUpdatesRunIsSafe) {
  // Each frame: spawn two objects, destroy the oldest ones, re-parent and toggle one, and destroy
  // a component immediately from another's Update. Under sanitizers this catches any walk over
  // freed memory; in any build every component must be freed exactly once in the end.
  int freed = 0, frames = 0;
  std::vector<GameObject*> live;
  GameObject* anchor = GameObject::Create("anchor");
  anchor->AddComponent<EachUpdate>([&] {
    ++frames;
    for (int i = 0; i < 2; ++i) {
      GameObject* go = GameObject::Create("n", i ? anchor->transform() : nullptr);
      go->AddComponent<Counted>(freed);
      go->AddComponent<EachUpdate>([go] { go->SetActive(true); });
      live.push_back(go);
    }
    if (live.size() > 6) {
      Object::Destroy(live.front());
      live.erase(live.begin());
      Object::DestroyImmediate(live.front()->GetComponent<Counted>());
      live.front()->transform()->SetParent(live.back()->transform());
      live.back()->SetActive(false);
    }
  });
  for (int i = 0; i < 30; ++i) Engine::Step();
  EXPECT_EQ(frames, 30);
  EXPECT_LT(freed, 2 * frames);
  for (GameObject* go : live) Object::Destroy(go);
  Object::Destroy(anchor);
  Engine::Step();
  EXPECT_EQ(freed, 2 * frames);
  EXPECT_EQ(engine::ObjectSlots::LiveCount(), 0u);
}

TEST_F(DestructionTest, DestroyingOnlyAComponentKeepsItsObject) {
  GameObject* go = GameObject::Create("go");
  auto* a = go->AddComponent<Recorder>("a");
  go->AddComponent<Recorder>("b");
  HookLog().clear();
  Object::Destroy(a);
  Object::Destroy(a);  // twice is harmless
  Engine::Step();
  EXPECT_EQ(HookLog(), (Lines{"b.Start", "b.Update", "b.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
  EXPECT_TRUE(go->IsAlive());
  EXPECT_EQ(go->componentCount(), 1);
}

TEST_F(DestructionTest, DestroyImmediateRunsTheHooksAndFreesAtOnce) {
  int freed = 0;
  GameObject* go = GameObject::Create("go");
  go->AddComponent<Recorder>("a");
  go->AddComponent<Counted>(freed);
  HookLog().clear();
  Object::DestroyImmediate(go);
  EXPECT_EQ(HookLog(), (Lines{"a.OnDisable", "a.OnDestroy"}));
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(engine::SceneManager::activeScene()->rootCount(), 0);
}

TEST_F(DestructionTest, DestroyImmediateOfATreeWithAPendingChildFreesBothOnce) {
  int freed = 0;
  GameObject* parent = GameObject::Create("p");
  GameObject* child = GameObject::Create("c", parent->transform());
  child->AddComponent<Counted>(freed);
  Object::Destroy(child);
  Object::DestroyImmediate(parent);
  EXPECT_EQ(freed, 1);
  Engine::Step();  // the child's pending entry must not be freed a second time
  EXPECT_EQ(freed, 1);
}

TEST_F(DestructionTest, OnDestroyRunsOnlyForComponentsThatWereAwoken) {
  GameObject* go = GameObject::Create("go");
  go->SetActive(false);
  go->AddComponent<Recorder>("never");
  Object::Destroy(go);
  Engine::Step();
  EXPECT_TRUE(HookLog().empty());
}
