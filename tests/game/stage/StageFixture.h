#pragma once
// The stage's machine tests: a headless frame loop, the lane lights that tell which player sings,
// a preferences store for the stage name, and characters made of an animator on a fixture
// controller and a machine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/platform/Preferences.h"
#include "game/core/RunState.h"
#include "game/play/ButtonEffect.h"
#include "tests/support/TempDir.h"

namespace game::stagetest {

/// A pointer the test cannot go on without.
template <class T>
T* Must(T* pointer) {
  if (pointer == nullptr) std::abort();
  return pointer;
}

/// Reads a controller written in the test; a controller that does not parse fails the test.
inline std::shared_ptr<const engine::AnimatorController> Controller(std::string_view json, std::string name) {
  auto parsed = engine::AnimatorController::Parse(json, std::move(name));
  EXPECT_TRUE(parsed) << (parsed ? std::string() : parsed.error().Message());
  return parsed ? std::move(parsed).value() : nullptr;
}

/// A player controller: a 1 s idle loop, 0.5 s lane poses returning to it, the miss poses (when
/// `withMisses`) and the death.
inline std::shared_ptr<const engine::AnimatorController> PlayerController(bool withMisses = true) {
  std::string states = R"({"name": "HERO_NOTE_Idle", "length": 1, "loop": true},
      {"name": "HERO_NOTE_Left", "length": 0.5, "exit": "HERO_NOTE_Idle"},
      {"name": "HERO_NOTE_Down", "length": 0.5, "exit": "HERO_NOTE_Idle"},
      {"name": "HERO_NOTE_Up", "length": 0.5, "exit": "HERO_NOTE_Idle"},
      {"name": "HERO_NOTE_Right", "length": 0.5, "exit": "HERO_NOTE_Idle"},
      {"name": "HERO_dies", "length": 1})";
  if (withMisses)
    states += R"(, {"name": "HERO_NOTE_Left_Miss", "length": 0.5, "exit": "HERO_NOTE_Idle"},
      {"name": "HERO_NOTE_Down_Miss", "length": 0.5, "exit": "HERO_NOTE_Idle"},
      {"name": "HERO_NOTE_Up_Miss", "length": 0.5, "exit": "HERO_NOTE_Idle"},
      {"name": "HERO_NOTE_Right_Miss", "length": 0.5, "exit": "HERO_NOTE_Idle"},
      {"name": "HERO_NOTE_Miss", "length": 0.5, "exit": "HERO_NOTE_Idle"})";
  return Controller(R"({"name": "hero_sprite", "layers": [{"name": "Base", "default": "HERO_NOTE_Idle", "states": [)" +
                        states + "]}]}",
                    "hero_sprite");
}

/// An opponent controller: the opponent set on layer 0 and again on layer 1 (the alternative
/// poses), a 1 s idle and a 1 s intro.
inline std::shared_ptr<const engine::AnimatorController> OpponentController() {
  const std::string states = R"({"name": "Other_Idle", "length": 1, "loop": true},
      {"name": "Other_Left", "length": 0.5, "exit": "Other_Idle"},
      {"name": "Other_Down", "length": 0.5, "exit": "Other_Idle"},
      {"name": "Other_Up", "length": 0.5, "exit": "Other_Idle"},
      {"name": "Other_Right", "length": 0.5, "exit": "Other_Idle"},
      {"name": "Other_Start", "length": 1, "exit": "Other_Idle"},
      {"name": "showoff", "length": 1, "loop": true})";
  return Controller(R"({"name": "rival_sprite", "layers": [
      {"name": "Base", "default": "Other_Idle", "states": [)" + states + R"(]},
      {"name": "Alt", "weight": 0, "default": "Other_Idle", "states": [)" + states + "]}]}",
                    "rival_sprite");
}

/// The frame loop, the lane lights (the first player sings) and a preferences store.
class StageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine::Preferences::Open(dir_.path() / "prefs.sqlite3"));
    lights = Must(Must(engine::GameObject::Create("Lanes"))->AddComponent<ButtonEffect>());
    lights->isHero1 = true;
    RunState::curSong->SongID = "1002";
    RunState::BarSeconds = 2.0f;
  }
  void TearDown() override { engine::Preferences::Close(); }

  /// The stage the director built, as the machines read it.
  static void SetStage(std::string_view name) { engine::Preferences::Current()->SetString("NowPrefab", name); }

  /// An object `name` with an animator on `controller` and the machine `Machine`.
  template <class Machine>
  Machine* Character(const char* name, std::shared_ptr<const engine::AnimatorController> controller) {
    engine::GameObject* object = Must(engine::GameObject::Create(name));
    Must(object->AddComponent<engine::Animator>())->SetController(std::move(controller));
    return Must(object->AddComponent<Machine>());
  }
  template <class Machine>
  static engine::Animator* AnimatorOf(const Machine* machine) {
    return Must(Must(machine)->gameObject()->template GetComponent<engine::Animator>());
  }
  /// The name of the state playing on a layer.
  template <class Machine>
  static std::string Playing(const Machine* machine, int layer = 0) {
    return std::string(AnimatorOf(machine)->GetCurrentAnimatorStateInfo(layer).name);
  }

  TempDir dir_;
  engine::HeadlessDriver driver;
  ButtonEffect* lights = nullptr;
};

}  // namespace game::stagetest
