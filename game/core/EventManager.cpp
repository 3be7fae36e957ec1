#include "game/core/EventManager.h"

#include "engine/core/SceneManager.h"

namespace game {
namespace bus_detail {
namespace {

struct Bus {
  void (*prune)();
  void (*clear)();
};

std::vector<Bus>& Buses() {
  static std::vector<Bus> buses;
  return buses;
}

bool& Subscribed() {
  static bool subscribed = false;
  return subscribed;
}

void PruneAll(engine::Scene&) {
  for (const Bus& bus : Buses()) bus.prune();
}

}  // namespace

// A fresh game starts with empty tables and no trace; the scene manager's own reset drops the
// unload subscription, so the next registration subscribes again.
void ResetBuses() {
  for (const Bus& bus : Buses()) bus.clear();
  Subscribed() = false;
  EventTrace::SetHook(nullptr);
}

bool RegisterBus(void (*prune)(), void (*clear)()) {
  Buses().push_back({prune, clear});
  return true;
}

void EnsureSubscribed() {
  if (Subscribed()) return;
  engine::SceneManager::AddSceneUnloaded(&PruneAll);
  Subscribed() = true;
}

}  // namespace bus_detail

// The nine buses of the game.
template class EventManager<GameSceneEvent>;
template class EventManager<GameSceneEvent, float>;
template class EventManager<GameSceneEvent, NoteObj*>;
template class EventManager<GameSceneEvent, GameDataUI*>;
template class EventManager<MainSceneEvent, std::shared_ptr<SongData>>;
template class EventManager<GameEvent>;
template class EventManager<GameEvent, int>;
template class EventManager<DataEvent>;
template class EventManager<GameEventForAds>;

}  // namespace game
