#pragma once
// What the stage-event tests watch: the events posted on the game scene's buses, the log's
// warnings, and colours compared with a tolerance.
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "game/core/EventManager.h"

namespace game::test {

/// The pointer, or an abort when it is null (a fixture's object that must exist).
template <class T>
T* Must(T* pointer) {
  if (pointer == nullptr) std::abort();
  return pointer;
}

/// A component to own bus listeners.
class Listener : public engine::Component {};

/// The value recorded for an event posted without one.
inline constexpr float kNoValue = -99;

/// What is posted on the bus, in order: the event and its value (kNoValue for none). It hears the
/// events of `withValue` on the bus with a float and those of `plain` on the bus without.
struct Posts {
  using FloatBus = EventManager<GameSceneEvent, float>;
  using SceneBus = EventManager<GameSceneEvent>;
  std::vector<std::pair<GameSceneEvent, float>> seen;
  Listener* probe = engine::GameObject::Create("probe")->AddComponent<Listener>();

  Posts(std::initializer_list<GameSceneEvent> withValue = {GameSceneEvent::Camera_Add, GameSceneEvent::Camera_Add_null,
                                                           GameSceneEvent::Camera_Extra, GameSceneEvent::HudFade},
        std::initializer_list<GameSceneEvent> plain = {GameSceneEvent::Camera_Return, GameSceneEvent::Shake,
                                                       GameSceneEvent::ReactorBeep}) {
    for (GameSceneEvent e : withValue)
      FloatBus::AddListener(e, probe, [this, e](engine::Component*, const float& v) { seen.emplace_back(e, v); });
    for (GameSceneEvent e : plain)
      SceneBus::AddListener(e, probe, [this, e](engine::Component*) { seen.emplace_back(e, kNoValue); });
  }
  ~Posts() { engine::Object::DestroyImmediate(probe->gameObject()); }
  Posts(const Posts&) = delete;
  Posts& operator=(const Posts&) = delete;
  int Count(GameSceneEvent e) const {
    int n = 0;
    for (const auto& [event, value] : seen) n += event == e;
    return n;
  }
};

/// Captures the log's warnings and errors while it lives.
struct LogLines {
  std::vector<std::string> lines;
  engine::Log::Sink previous;
  LogLines() {
    previous = engine::Log::SetSink([this](engine::LogLevel level, std::string_view text) {
      if (level != engine::LogLevel::Info) lines.emplace_back(text);
    });
  }
  ~LogLines() { engine::Log::SetSink(std::move(previous)); }
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;
  /// True when one line holds every word of `words`.
  bool Has(const std::vector<std::string>& words) const {
    for (const std::string& line : lines) {
      bool all = true;
      for (const std::string& w : words) all = all && line.find(w) != std::string::npos;
      if (all) return true;
    }
    return false;
  }
};

inline void ExpectColour(engine::Color actual, engine::Color expected, const std::string& what) {
  EXPECT_NEAR(actual.r, expected.r, 0.03f) << what;
  EXPECT_NEAR(actual.g, expected.g, 0.03f) << what;
  EXPECT_NEAR(actual.b, expected.b, 0.03f) << what;
  EXPECT_NEAR(actual.a, expected.a, 0.03f) << what;
}

}  // namespace game::test
