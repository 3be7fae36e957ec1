#pragma once
// The event bus: one listener table per event enumeration and parameter type, so
// EventManager<GameSceneEvent> and EventManager<GameSceneEvent, float> never see each other's posts.
// The bus does not own the owners it keeps: it holds weak handles, skips dead owners when posting
// and drops them at every scene unload. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Weak.h"
#include "game/core/SongData.h"
#include "game/core/EventTrace.h"
#include "game/core/GameEvents.h"

namespace game {

namespace bus_detail {
/// Adds a bus's prune and clear functions to the ones run at scene unload and at reset.
bool RegisterBus(void (*prune)(), void (*clear)());
/// Subscribes the buses to scene unloads unless already subscribed since the last reset.
void EnsureSubscribed();
/// Empties every bus and drops the trace (a class-wide reset).
void ResetBuses();
}  // namespace bus_detail

/// The table, registration and pruning shared by both forms of the bus; `Action` is the callback type.
template <class Enum, class ActionType>
class ListenerTable {
 public:
  using Action = ActionType;
  struct ListenerInfo {
    engine::Weak<engine::Component> owner;  ///< tests dead once the component is destroyed
    std::shared_ptr<const Action> action;   ///< shared so a post can hold it while it runs
  };
  using Table = std::map<Enum, std::vector<ListenerInfo>>;

  /// Appends {owner, callback} to the list of `eventName`; duplicates are kept and called twice.
  static void AddListener(Enum eventName, engine::Weak<engine::Component> owner, Action callback) {
    bus_detail::EnsureSubscribed();
    Listeners()[eventName].push_back({owner, std::make_shared<const Action>(std::move(callback))});
  }

  /// Removes every entry of `owner` under every event; lists that become empty stay.
  static void RemoveListener(engine::Weak<engine::Component> owner) {
    for (auto& [event, list] : Listeners())
      std::erase_if(list, [&](const ListenerInfo& i) { return i.owner == owner; });
  }

  /// Removes the entries of `owner` under `eventName` only. False (and an error logged) when the
  /// event has no list on this bus.
  static bool RemoveCallback(Enum eventName, engine::Weak<engine::Component> owner);

  /// Drops the entries of dead owners; an event left with no entry loses its list. Keeps order.
  static void RemoveRedundancies() {
    Table& table = Listeners();
    for (auto it = table.begin(); it != table.end();) {
      std::erase_if(it->second, [](const ListenerInfo& i) { return !i.owner; });
      it = it->second.empty() ? table.erase(it) : std::next(it);
    }
  }

  /// The listener table, by event; lives for the whole program.
  static Table& Listeners() {
    static Table table;
    [[maybe_unused]] static const bool registered = bus_detail::RegisterBus(&RemoveRedundancies, &Clear);
    return table;
  }

 protected:
  // Calls `invoke(action)` for each entry of `eventName` whose owner is alive, in registration
  // order. The list is looked up again at every step, so a listener that changes the table while
  // the post runs cannot make it touch freed memory.
  template <class Invoke>
  static void Post(Enum eventName, const Invoke& invoke) {
    const Table& table = Listeners();
    for (std::size_t i = 0;; ++i) {
      const auto found = table.find(eventName);
      if (found == table.end() || i >= found->second.size()) return;
      const ListenerInfo& info = found->second[i];
      if (!info.owner) continue;
      const std::shared_ptr<const Action> action = info.action;
      invoke(*action);
    }
  }

 private:
  static void Clear() { Listeners().clear(); }
};

template <class Enum, class ActionType>
bool ListenerTable<Enum, ActionType>::RemoveCallback(Enum eventName, engine::Weak<engine::Component> owner) {
  const auto found = Listeners().find(eventName);
  if (found == Listeners().end()) {
    engine::Log::Error("RemoveCallback: " + std::string(EnumName<Enum>()) + "." + std::string(MemberName(eventName)) +
                       " has no listeners");
    return false;
  }
  std::erase_if(found->second, [&](const ListenerInfo& i) { return i.owner == owner; });
  return true;
}

/// What a trace shows of a posted value.
inline EventTraceValue TraceValueOf(float value) {
  EventTraceValue v;
  v.kind = EventTraceValue::Kind::Number;
  v.number = value;
  return v;
}
inline EventTraceValue TraceValueOf(int value) {
  EventTraceValue v;
  v.kind = EventTraceValue::Kind::Integer;
  v.integer = value;
  return v;
}
inline EventTraceValue TraceValueOf(const NoteObj* note) {
  EventTraceValue v;
  v.kind = EventTraceValue::Kind::Note;
  v.note = note;
  return v;
}
inline EventTraceValue TraceValueOf(const GameDataUI* results) {
  EventTraceValue v;
  v.kind = EventTraceValue::Kind::Results;
  v.results = results;
  return v;
}
inline EventTraceValue TraceValueOf(const std::shared_ptr<SongData>& song) {
  EventTraceValue v;
  v.kind = EventTraceValue::Kind::Song;
  if (song) v.songId = song->SongID;
  return v;
}

/// The bus of events that carry one value of type `Param` (float, int, NoteObj*, GameDataUI* or
/// std::shared_ptr<SongData>); a callback receives (sender, value).
template <class Enum, class Param = void>
class EventManager
    : public ListenerTable<Enum, std::function<void(engine::Component* sender, const Param& param)>> {
 public:
  /// Calls every live listener of `eventName` with `param` before returning; `sender` may be null.
  static void PostNotification(Enum eventName, engine::Component* sender, const Param& param) {
    if (const EventTraceHook hook = EventTrace::Hook())
      hook(EnumName<Enum>(), MemberName(eventName), TraceValueOf(param));
    EventManager::Post(eventName, [&](const auto& action) { action(sender, param); });
  }
};

/// The bus of events without a value; a callback receives (sender).
template <class Enum>
class EventManager<Enum, void> : public ListenerTable<Enum, std::function<void(engine::Component* sender)>> {
 public:
  /// Calls every live listener of `eventName` before returning; `sender` may be null.
  static void PostNotification(Enum eventName, engine::Component* sender) {
    if (const EventTraceHook hook = EventTrace::Hook()) hook(EnumName<Enum>(), MemberName(eventName), {});
    EventManager::Post(eventName, [&](const auto& action) { action(sender); });
  }
};

}  // namespace game
