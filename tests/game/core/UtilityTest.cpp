/*
 * Checks the small shared helpers of the game: rounding, vibration, singletons, the object pool
 * and random sampling. The vibration tests install a recording helper behind Utility, then read
 * back what it was asked to do. The singleton and pool tests work on static state that outlives a
 * single object, so their checks depend on the order of creation, return and destruction.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/core/RandomList.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/ResetRegistry.h"
#include "engine/platform/Rumble.h"
#include "game/core/Singleton.h"
#include "game/core/StackObjectPool.h"
#include "game/core/Utility.h"
#include "tests/engine/platform/VirtualPad.h"

namespace game {
namespace {

TEST(Utility, RoundTakesTheEvenNeighbourOnTies) {
  // n is the number of decimals kept. 0.125 and 0.375 are exact in binary, so at two decimals they
  // are true ties: 12.5 goes to the even 12 and 37.5 to the even 38. 1.26 at one decimal is no tie
  // and simply goes to the nearer 1.3.
  const struct {
    float num;
    int n;
    float expected;
  } cases[] = {{2.5f, 0, 2}, {3.5f, 0, 4}, {-2.5f, 0, -2}, {-3.5f, 0, -4}, {1.26f, 1, 1.3f},
               {0.6f, 1, 0.6f}, {-1.26f, 1, -1.3f}, {2.4f, 0, 2}, {0.125f, 2, 0.12f}, {0.375f, 2, 0.38f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(Utility::Round(c.num, c.n), c.expected) << c.num << " " << c.n;
}

// Vibration reaches the device's helper with the activity first; the desktop helper buzzes as a
// phone would: a one-shot for its length, the on/off pattern looping until cancelled.
TEST(Utility, VibrationGoesToTheDeviceHelper) {
  auto owned = std::make_unique<DesktopVibrator>();
  // Ownership moves to Utility on the next line, so the plain pointer is taken first to keep
  // reading the recorded calls.
  DesktopVibrator* vibrator = owned.get();
  Utility::SetBridge(std::move(owned));

  // The explicit 64-bit type picks the overload that takes a length; Vibrate(true) below picks the
  // one that starts the pattern.
  Utility::Vibrate(std::int64_t{30});
  ASSERT_EQ(vibrator->calls().size(), 1u);
  EXPECT_EQ(vibrator->calls()[0].kind, DesktopVibrator::Kind::OneShot);
  EXPECT_EQ(vibrator->calls()[0].activity, Utility::kActivity);
  EXPECT_EQ(vibrator->calls()[0].milliseconds, 30);
  // IsVibrating takes seconds while the request is in milliseconds, so 0.029 and 0.031 lie on
  // either side of the 30 ms end.
  EXPECT_TRUE(vibrator->IsVibrating(0.029));
  EXPECT_FALSE(vibrator->IsVibrating(0.031));

  Utility::Vibrate(true);
  const DesktopVibrator::Call& pattern = vibrator->calls().back();
  EXPECT_EQ(pattern.kind, DesktopVibrator::Kind::Pattern);
  EXPECT_EQ(pattern.pattern, (std::vector<std::int64_t>{200, 50, 200, 50}));
  // Repeat is the index the pattern restarts from. One pass lasts 200 + 50 + 200 + 50 = 500 ms, so
  // five passes plus 0.22 s lands in the first buzz of the sixth.
  EXPECT_EQ(pattern.repeat, 0);
  EXPECT_FALSE(vibrator->IsVibrating(0.1));    // first 200 ms off
  EXPECT_TRUE(vibrator->IsVibrating(0.22));    // then 50 ms on
  EXPECT_TRUE(vibrator->IsVibrating(5 * 0.5 + 0.22));  // still looping

  Utility::Vibrate(false);
  EXPECT_EQ(vibrator->calls().back().kind, DesktopVibrator::Kind::Cancel);
  EXPECT_FALSE(vibrator->IsVibrating(0.22));

  vibrator->hasVibrator = false;
  // A 500 ms request would still be running at 0.1 s, so the false below comes from the missing
  // vibrator and not from the time.
  Utility::Vibrate(std::int64_t{500});
  EXPECT_FALSE(vibrator->IsVibrating(0.1));
}

// On the desktop a one-shot rumbles the first game controller, and a cancel stops it; the request is
// recorded either way.
TEST(Utility, TheDesktopVibrationRumblesAGameController) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a real controller is connected: it would take the rumble";
  auto owned = std::make_unique<DesktopVibrator>();
  DesktopVibrator* vibrator = owned.get();
  Utility::SetBridge(std::move(owned));

  Utility::Vibrate(std::int64_t{25});
  ASSERT_EQ(vibrator->calls().size(), 1u);
  EXPECT_FALSE(vibrator->calls().back().rumbled) << "no controller: recorded only";

  // Declared before the pad, which is given its address, so that it is destroyed after the pad.
  vpad::Motors motors;
  vpad::VirtualPad pad(true, &motors);
  ASSERT_TRUE(pad.attached()) << SDL_GetError();
  Utility::Vibrate(std::int64_t{25});
  EXPECT_TRUE(vibrator->calls().back().rumbled);
  EXPECT_EQ(vibrator->calls().back().milliseconds, 25);
  EXPECT_EQ(motors.calls, 1);
  EXPECT_EQ(motors.high, engine::Rumble::kStrength);
  Utility::CancelVibrate();
  EXPECT_EQ(motors.high, 0);
  engine::Rumble::ResetClassState();
}

struct Service : Singleton<Service> {};

TEST(Singleton, SetInstanceKeepsTheFirst) {
  Service a, b;
  Singleton<Service>::SetInstance(&a);
  Singleton<Service>::SetInstance(&b);
  EXPECT_EQ(Singleton<Service>::GetInstance(), &a);
  // The static pointer would outlast a, which lives on this test's stack, so null is handed in
  // before the test ends.
  Singleton<Service>::SetInstance(nullptr);
}

// A component singleton: the first object created keeps the instance, a later copy destroys its
// own object at creation, and the instance is free again once its holder is destroyed.
struct Director : Singleton<Director> {
  // A reference and not a copy, so reading it shows each later change to _instance.
  static inline Director*& instance = _instance;
  int awakened = 0;
  void Awake() override {
    if (ClaimInstance()) ++awakened;
  }
};

TEST(Singleton, TheFirstComponentWinsAndALaterCopyDestroysItself) {
  engine::HeadlessDriver driver;
  engine::GameObject* first = engine::GameObject::Create("First");
  Director* kept = first->AddComponent<Director>();
  engine::GameObject* second = engine::GameObject::Create("Second");
  second->AddComponent<Director>();
  EXPECT_EQ(Director::instance, kept);
  EXPECT_EQ(kept->awakened, 1);
  // The copy is already gone here, before any driver step; the explicit Destroy below is followed
  // by a step before its result is checked.
  EXPECT_FALSE(second->IsAlive());

  engine::Object::Destroy(first);
  driver.Step(1);
  EXPECT_EQ(Director::instance, nullptr);
  engine::GameObject* third = engine::GameObject::Create("Third");
  EXPECT_EQ(Director::instance, third->AddComponent<Director>());
  engine::ResetRegistry::ResetAll();
  EXPECT_EQ(Director::instance, nullptr) << "a fresh game forgets the instance";
}

struct Pooled : IStackObjectInterface {
  int inits = 0, pops = 0, pushes = 0;
  void OnInit() override { ++inits; }
  void OnPop() override { ++pops; }
  void OnPush() override { ++pushes; }
};

// OnInit runs once, when the object is made, while OnPop runs at each GetObject and OnPush at each
// PutObject. Get, put, get therefore leaves 1 init, 2 pops and 1 push on the same object.
TEST(StackObjectPool, ReusesObjectsWithTheirHooks) {
  std::unique_ptr<Pooled> first = StackObjectPool<Pooled>::GetObject();
  EXPECT_EQ(first->inits, 1);
  EXPECT_EQ(first->pops, 1);
  Pooled* raw = first.get();
  StackObjectPool<Pooled>::PutObject(std::move(first));
  EXPECT_EQ(StackObjectPool<Pooled>::GetCount(), 1);
  std::unique_ptr<Pooled> again = StackObjectPool<Pooled>::GetObject();
  EXPECT_EQ(again.get(), raw);
  EXPECT_EQ(again->inits, 1);
  EXPECT_EQ(again->pushes, 1);
  EXPECT_EQ(again->pops, 2);
  EXPECT_EQ(StackObjectPool<Pooled>::GetCount(), 0);

  // The dictionary goes in holding one entry, and that entry must not reach whoever takes a
  // dictionary next.
  std::map<std::string, int> dict{{"a", 1}};
  StackObjectPool<int>::PutSODict(std::move(dict));
  EXPECT_TRUE(StackObjectPool<int>::GetSODict().empty());
}

TEST(RandomList, SamplesWithoutRepetition) {
  const std::vector<int> all{1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<int> sample = RandomList::Random(all, 5);
  EXPECT_EQ(sample.size(), 5u);
  // A set drops duplicates, so a size of 5 proves the five picks distinct. Asking for 20 out of 8
  // gives all 8 and does not fail or repeat.
  EXPECT_EQ(std::set<int>(sample.begin(), sample.end()).size(), 5u);
  EXPECT_EQ(RandomList::Random(all, 20).size(), all.size());
}

}  // namespace
}  // namespace game
