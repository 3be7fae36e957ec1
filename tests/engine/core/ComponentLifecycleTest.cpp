/*
 * Checks which hooks a component receives, and in what order, as its object is created, stepped,
 * toggled, re-parented and destroyed. Recorder components append their hooks to one shared log,
 * and each test compares that log, or the part with a given prefix, with an expected list. The log
 * is global, so the fixture empties it before each test, and tests clear it again to drop the
 * entries of their own setup. Engine::Step advances one frame, so the number of steps decides
 * whether a fixed step is due.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "tests/engine/core/HookLog.h"

using engine::Engine;
using engine::GameObject;
using enginetest::Filtered;
using enginetest::HookLog;
using enginetest::Recorder;
using Lines = std::vector<std::string>;

namespace {

class LifecycleTest : public testing::Test {
 protected:
  void SetUp() override { HookLog().clear(); }
};

// Runs a callback from its Update, once.
class OnUpdate : public engine::Component {
 public:
  explicit OnUpdate(std::function<void()> f) : f_(std::move(f)) {}

 protected:
  // The exchange empties f_ before the call, so later frames find nothing to run. The callable
  // lives in a temporary until the call returns, even if it changes the engine's objects.
  void Update() override {
    if (f_) std::exchange(f_, nullptr)();
  }

 private:
  std::function<void()> f_;
};

}  // namespace

TEST_F(LifecycleTest, HooksRunInOrderAcrossAFrameAndADisableEnableCycle) {
  GameObject* go = GameObject::Create("a");
  auto* r = go->AddComponent<Recorder>("a");
  EXPECT_EQ(HookLog(), (Lines{"a.Awake", "a.OnEnable"}));

  HookLog().clear();
  Engine::Step();  // 1/60 s: no fixed step yet (0.02 s)
  EXPECT_EQ(HookLog(), (Lines{"a.Start", "a.Update", "a.LateUpdate"}));

  HookLog().clear();
  Engine::Step();  // 2/60 s: the first fixed step falls in this frame
  EXPECT_EQ(HookLog(), (Lines{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));

  HookLog().clear();
  r->SetEnabled(false);
  Engine::Step();
  r->SetEnabled(true);
  Engine::Step();
  // The prefix "a.O" picks out OnDisable and OnEnable and leaves aside the frame hooks that the
  // two steps also log.
  EXPECT_EQ(Filtered("a.O"), (Lines{"a.OnDisable", "a.OnEnable"}));
  EXPECT_EQ(std::count(HookLog().begin(), HookLog().end(), "a.Update"), 1);  // only the enabled frame
  EXPECT_EQ(std::count(HookLog().begin(), HookLog().end(), "a.Start"), 0);   // Start runs once

  HookLog().clear();
  engine::Object::Destroy(go);
  EXPECT_TRUE(HookLog().empty()) << "hooks of a destroyed object wait for the end of the frame";
  Engine::Step();
  EXPECT_EQ(HookLog(), (Lines{"a.OnDisable", "a.OnDestroy"}));
}

TEST_F(LifecycleTest, InactiveObjectsDeferAwakeAndDisabledComponentsStillAwake) {
  struct Case {
    const char* what;
    bool objectActive, componentEnabled;
    Lines onAdd, onActivate;
  };
  // Each row lists the hooks expected once the object leaves the holder, then those expected from
  // SetActive(true). For an active object the second list is empty, since that call changes
  // nothing.
  const Case cases[] = {
      {"active object, enabled", true, true, {"c.Awake", "c.OnEnable"}, {}},
      {"active object, disabled", true, false, {"c.Awake"}, {}},
      {"inactive object, enabled", false, true, {}, {"c.Awake", "c.OnEnable"}},
      {"inactive object, disabled", false, false, {}, {"c.Awake"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HookLog().clear();
    GameObject* go = GameObject::Create("o");
    go->SetActive(c.objectActive);
    // Built under an inactive holder, so adding and disabling deliver nothing; then moved out.
    GameObject* holder = GameObject::Create("holder");
    holder->SetActive(false);
    go->transform()->SetParent(holder->transform());
    auto* r = go->AddComponent<Recorder>("c");
    r->SetEnabled(c.componentEnabled);
    // Leaving the inactive holder is what can make the object active in the hierarchy, so hooks
    // held back so far arrive here. With an inactive object they wait for SetActive(true) below.
    go->transform()->SetParent(nullptr);
    EXPECT_EQ(HookLog(), c.onAdd);
    HookLog().clear();
    go->SetActive(true);
    EXPECT_EQ(HookLog(), c.onActivate);
    HookLog().clear();
    go->SetActive(false);
    // A disabled component got no OnEnable, so it gets no OnDisable either.
    EXPECT_EQ(HookLog(), c.componentEnabled ? Lines{"c.OnDisable"} : Lines{});
  }
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesTheWholeSubtreeAndReactivatingEnablesIt) {
  GameObject* parent = GameObject::Create("p");
  GameObject* child = GameObject::Create("c", parent->transform());
  GameObject* grandchild = GameObject::Create("g", child->transform());
  parent->AddComponent<Recorder>("p");
  grandchild->AddComponent<Recorder>("g");
  // This already delivers g.OnDisable, which the clear below drops; deactivating the parent must
  // therefore log p.OnDisable alone.
  child->SetActive(false);  // already off: stays off when the parent comes back
  HookLog().clear();

  parent->SetActive(false);
  EXPECT_EQ(HookLog(), (Lines{"p.OnDisable"}));
  EXPECT_FALSE(grandchild->activeInHierarchy());
  child->SetActive(true);
  EXPECT_EQ(HookLog(), (Lines{"p.OnDisable"})) << "the parent is still inactive";
  parent->SetActive(true);
  // The log was not cleared in between, so it still begins with p.OnDisable. The grandchild is
  // enabled only now, when each object above it is active again.
  EXPECT_EQ(HookLog(), (Lines{"p.OnDisable", "p.OnEnable", "g.OnEnable"}));
}

TEST_F(LifecycleTest, ObjectsCreatedDuringUpdateStartBeforeTheirFirstUpdateOnTheNextFrame) {
  GameObject* spawner = GameObject::Create("spawner");
  Recorder* spawned = nullptr;
  // The callback holds references to this test's locals, and it runs inside the first Step, while
  // they are alive.
  spawner->AddComponent<OnUpdate>([&] {
    HookLog().push_back("spawn");
    spawned = GameObject::Create("n")->AddComponent<Recorder>("n");
  });
  Engine::Step();
  // Awake and OnEnable arrive inside AddComponent, in the middle of the spawner's Update, but no
  // Start or Update follows in that frame.
  EXPECT_EQ(HookLog(), (Lines{"spawn", "n.Awake", "n.OnEnable"}));
  HookLog().clear();
  Engine::Step();
  // The second frame reaches 2/60 s, past the 0.02 s fixed step, so this also shows that Start
  // comes before the first FixedUpdate.
  EXPECT_EQ(Filtered("n."), (Lines{"n.Start", "n.FixedUpdate", "n.Update", "n.LateUpdate"}));
  EXPECT_EQ(spawned->updates, 1);
}

TEST_F(LifecycleTest, AComponentDisabledBeforeItsFirstFrameStartsWhenItIsEnabled) {
  auto* r = GameObject::Create("a")->AddComponent<Recorder>("a");
  r->SetEnabled(false);
  Engine::Step();
  // Start is the one Recorder hook that begins with "S", so this prefix isolates it.
  EXPECT_EQ(Filtered("a.S").size(), 0u);
  r->SetEnabled(true);
  Engine::Step();
  EXPECT_EQ(Filtered("a.S"), (Lines{"a.Start"}));
}
