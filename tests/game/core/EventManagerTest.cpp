/*
 * Checks the event bus: who is called by a post, what stays in the listener lists afterwards, and
 * what the trace hook sees. Each combination of event enum and parameter type is a bus of its own
 * with static lists, so state outlasts a test case unless ResetRegistry::ResetAll clears it. Most
 * behaviour is covered by one table whose rows act on a fresh World and are judged by the
 * callbacks logged and by the list sizes from Shape. Scene changes and tracing have tests of their
 * own.
 */
#include "game/core/EventManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/ResetRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace game {
namespace {

using Bus = EventManager<GameSceneEvent>;
using FloatBus = EventManager<GameSceneEvent, float>;
using E = GameSceneEvent;

// An empty component that serves only as a listener's owner, whose lifetime decides whether its
// callbacks still run.
class Probe : public engine::Component {};

// Every probe gets its own GameObject, so destroying one owner's object leaves the others alive.
Probe* NewProbe(const std::string& name) { return engine::GameObject::Create(name)->AddComponent<Probe>(); }

// Two owners and a log of the callbacks called, by name.
struct World {
  Probe* a = NewProbe("a");
  Probe* b = NewProbe("b");
  Probe* idle = NewProbe("idle");  // registers nothing
  std::vector<std::string> calls;

  // The callback keeps the address of this World and its own copy of the name. The World must
  // therefore stay in place, neither moved nor destroyed, for as long as posts can reach the
  // callback.
  Bus::Action Logs(std::string name) {
    return [this, name](engine::Component*) { calls.push_back(name); };
  }
};

// Event -> number of entries of the bus without a parameter.
std::map<E, std::size_t> Shape() {
  std::map<E, std::size_t> shape;
  // An emptied list shows up as 0 while a removed one has no entry at all, and the expected shapes
  // rely on that difference.
  for (const auto& [event, list] : Bus::Listeners()) shape[event] = list.size();
  return shape;
}

TEST(EventManagerTest, PostsReachLiveOwnersOfTheirOwnBusOnly) {
  struct Case {
    const char* what;
    std::function<void(World&)> act;
    std::vector<std::string> calls;
    std::map<E, std::size_t> shape;
  };
  const Case cases[] = {
      {"a value with no list calls nothing and adds no list",
       [](World& w) {
         Bus::AddListener(E::Shake, w.a, w.Logs("a"));
         Bus::PostNotification(E::Revive, nullptr);
       },
       {}, {{E::Shake, 1}}},
      {"a list of destroyed owners calls nothing and stays until pruned",
       [](World& w) {
         Bus::AddListener(E::Shake, w.a, w.Logs("a"));
         Bus::AddListener(E::Shake, w.b, w.Logs("b"));
         // The owners die in two ways, one with its whole object and one as a component alone.
         // Both must count as dead at the very next post, although their two entries are still
         // listed.
         engine::Object::Destroy(w.a->gameObject());
         engine::Object::Destroy(w.b);
         Bus::PostNotification(E::Shake, nullptr);
       },
       {}, {{E::Shake, 2}}},
      {"pruning drops dead owners and the lists they leave empty",
       [](World& w) {
         Bus::AddListener(E::Shake, w.a, w.Logs("a"));
         Bus::AddListener(E::Revive, w.a, w.Logs("a"));
         Bus::AddListener(E::Revive, w.b, w.Logs("b"));
         engine::Object::Destroy(w.a);
         // Shake had only the dead owner, so its list disappears; Revive keeps the entry of b.
         // RemoveListener, by contrast, leaves an emptied list behind.
         Bus::RemoveRedundancies();
         Bus::PostNotification(E::Revive, nullptr);
       },
       {"b"}, {{E::Revive, 1}}},
      {"a callback registered twice is called twice, in registration order",
       [](World& w) {
         Bus::AddListener(E::Shake, w.a, w.Logs("a"));
         Bus::AddListener(E::Shake, w.b, w.Logs("b"));
         Bus::AddListener(E::Shake, w.a, w.Logs("a"));
         Bus::PostNotification(E::Shake, nullptr);
       },
       {"a", "b", "a"}, {{E::Shake, 3}}},
      {"removing an owner that registered nothing changes nothing",
       [](World& w) {
         Bus::AddListener(E::Shake, w.a, w.Logs("a"));
         Bus::RemoveListener(w.idle);
         Bus::PostNotification(E::Shake, nullptr);
       },
       {"a"}, {{E::Shake, 1}}},
      {"removing an owner empties its lists under every event and leaves them in place",
       [](World& w) {
         Bus::AddListener(E::Shake, w.a, w.Logs("a"));
         Bus::AddListener(E::Revive, w.a, w.Logs("a"));
         Bus::AddListener(E::Revive, w.b, w.Logs("b"));
         Bus::RemoveListener(w.a);
         Bus::PostNotification(E::Shake, nullptr);
         Bus::PostNotification(E::Revive, nullptr);
       },
       {"b"}, {{E::Shake, 0}, {E::Revive, 1}}},
      {"removing a callback acts on its event only",
       [](World& w) {
         Bus::AddListener(E::Shake, w.a, w.Logs("shake"));
         Bus::AddListener(E::Revive, w.a, w.Logs("revive"));
         // The result is true when the event has a list holding the owner's callback, and the
         // emptied list then stays with 0 entries.
         EXPECT_TRUE(Bus::RemoveCallback(E::Shake, w.a));
         EXPECT_FALSE(Bus::RemoveCallback(E::AgainGame, w.a)) << "an event without a list";
         Bus::PostNotification(E::Shake, nullptr);
         Bus::PostNotification(E::Revive, nullptr);
       },
       {"revive"}, {{E::Shake, 0}, {E::Revive, 1}}},
      {"the float bus and the bus without a value do not meet",
       [](World& w) {
         Bus::AddListener(E::HudFade, w.a, w.Logs("plain"));
         // The value is logged in tenths, so 0.5 becomes "float 5". If the buses shared listeners,
         // "plain" would appear too, and the shape would count more than the one entry of the
         // plain bus.
         FloatBus::AddListener(E::HudFade, w.b, [&w](engine::Component*, float v) {
           w.calls.push_back("float " + std::to_string(static_cast<int>(v * 10)));
         });
         FloatBus::PostNotification(E::HudFade, nullptr, 0.5f);
         FloatBus::PostNotification(E::Shake, nullptr, 1.0f);
       },
       {"float 5"}, {{E::HudFade, 1}}},
      {"a listener that registers during the post does not upset it",
       [](World& w) {
         Bus::AddListener(E::Shake, w.a, [&w](engine::Component*) {
           w.calls.push_back("a");
           // Growing the list from 1 entry to 65 during the post is likely to move its storage,
           // and the listener then removes its own entry while still running, which leaves 64. The
           // added callbacks do nothing, so the test does not settle whether the same post reaches
           // them.
           for (int i = 0; i < 64; ++i) Bus::AddListener(E::Shake, w.b, [](engine::Component*) {});
           Bus::RemoveListener(w.a);
         });
         Bus::PostNotification(E::Shake, nullptr);
       },
       {"a"}, {{E::Shake, 64}}},
  };
  for (const Case& c : cases) {
    // The reset has to come before the next post: the lists still hold callbacks from the previous
    // row, and those point to a World that no longer exists.
    engine::ResetRegistry::ResetAll();
    World world;
    c.act(world);
    EXPECT_EQ(world.calls, c.calls) << c.what;
    EXPECT_EQ(Shape(), c.shape) << c.what;
  }
}

TEST(EventManagerTest, SceneUnloadPrunesTheSceneButKeepsPersistentListeners) {
  engine::SceneManager::RegisterScene(1, "menu", nullptr);
  engine::SceneManager::RegisterScene(2, "game", nullptr);
  int sceneCalls = 0, keptCalls = 0;
  Probe* inScene = NewProbe("panel");
  Probe* kept = NewProbe("sound");
  engine::Object::DontDestroyOnLoad(kept->gameObject());
  Bus::AddListener(E::Shake, inScene, [&](engine::Component*) { ++sceneCalls; });
  Bus::AddListener(E::Revive, inScene, [&](engine::Component*) { ++sceneCalls; });
  Bus::AddListener(E::Shake, kept, [&](engine::Component*) { ++keptCalls; });

  engine::SceneManager::LoadScene(1);
  // LoadScene only requests the change and this call carries it out. The test never calls
  // RemoveRedundancies itself, so the pruning must come from the scene change. Revive loses its
  // only entry and with it its list, while Shake keeps the persistent one.
  engine::SceneManager::ProcessPendingLoad();
  EXPECT_EQ(Shape(), (std::map<E, std::size_t>{{E::Shake, 1}})) << "the unloaded scene's entries are gone";
  Bus::PostNotification(E::Shake, nullptr);
  Bus::PostNotification(E::Revive, nullptr);
  EXPECT_EQ(sceneCalls, 0);
  EXPECT_EQ(keptCalls, 1);

  engine::SceneManager::LoadScene(2);
  engine::SceneManager::ProcessPendingLoad();
  Bus::PostNotification(E::Shake, nullptr);
  EXPECT_EQ(keptCalls, 2) << "a persistent listener hears the next scene too";
}

// Global because Record is a free function and has no object in which to keep its lines.
std::vector<std::string> traced;

// Builds one line per post from the enum name, the member name and a value chosen by its kind.
// Numbers are printed with six decimals, so 0.25 reads "0.250000". A note is reported only as
// present or absent, and results only by the word, so neither pointer is followed.
void Record(std::string_view enumName, std::string_view member, const EventTraceValue& value) {
  std::string line = std::string(enumName) + "." + std::string(member);
  switch (value.kind) {
    case EventTraceValue::Kind::None: break;
    case EventTraceValue::Kind::Number: line += " " + std::to_string(value.number); break;
    case EventTraceValue::Kind::Integer: line += " " + std::to_string(value.integer); break;
    case EventTraceValue::Kind::Note: line += value.note ? " note" : " no note"; break;
    case EventTraceValue::Kind::Results: line += " results"; break;
    case EventTraceValue::Kind::Song: line += " " + std::string(value.songId); break;
  }
  traced.push_back(line);
}

TEST(EventManagerTest, TheTraceSeesEveryPostOnEveryBus) {
  traced.clear();
  EventTrace::SetHook(&Record);
  auto song = std::make_shared<SongData>();
  song->SongID = "1090";
  // The seven posts use seven different buses, none with a listener, so the lines can only come
  // from the hook. The null note gives "no note", while the null results pointer still gives
  // "results".
  EventManager<GameSceneEvent>::PostNotification(E::SoundStart, nullptr);  // nobody listens
  EventManager<GameSceneEvent, float>::PostNotification(E::Camera_Add, nullptr, 0.25f);
  EventManager<GameSceneEvent, NoteObj*>::PostNotification(E::NoteMiss, nullptr, nullptr);
  EventManager<GameSceneEvent, GameDataUI*>::PostNotification(E::OverGame, nullptr, nullptr);
  EventManager<MainSceneEvent, std::shared_ptr<SongData>>::PostNotification(MainSceneEvent::ToGame, nullptr, song);
  EventManager<GameEvent, int>::PostNotification(GameEvent::changeSkin, nullptr, 7);
  EventManager<DataEvent>::PostNotification(DataEvent::DataRefresh, nullptr);
  EXPECT_EQ(traced, (std::vector<std::string>{"GameSceneEvent.SoundStart", "GameSceneEvent.Camera_Add 0.250000",
                                              "GameSceneEvent.NoteMiss no note", "GameSceneEvent.OverGame results",
                                              "MainSceneEvent.ToGame 1090", "GameEvent.changeSkin 7",
                                              "DataEvent.DataRefresh"}));
  // The post after the reset would add an eighth line if the hook were still set.
  engine::ResetRegistry::ResetAll();
  EventManager<DataEvent>::PostNotification(DataEvent::DataRefresh, nullptr);
  EXPECT_EQ(traced.size(), 7u) << "a reset removes the hook";
}

}  // namespace
}  // namespace game
