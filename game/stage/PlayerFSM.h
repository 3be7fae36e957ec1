#pragma once
// The player character's machine: each frame its current state reads the pose requests of note
// play (Hero_Anmition::Self_AnmiType, the lane miss flags, the lane flags) and switches to the
// state whose entry plays the pose on the character's animator. On songs with bar-aligned idles
// it then holds the idle loop to the bars.
// Its states are the player states of PlayerState.h under the player rule (PlayerFSM.cpp).
#include <cstdint>
#include <string_view>

#include "engine/anim/AnimatorController.h"
#include "game/stage/Isstate.h"
#include "game/stage/Parameter.h"
#include "game/stage/PlayerMachine.h"

namespace engine {
class PrefabFields;
}

namespace game {

/// The player machine's state keys (lane keys in the order Up, Down, Left, Right).
enum class HeroStateType {
  idle_Dance,
  Note_Up,
  Note_Down,
  Note_Left,
  Note_Right,
  Note_Died,
  Note_Up_Miss,
  Note_Right_Miss,
  Note_Left_Miss,
  Note_Down_Miss,
  Note_Miss,
};

class PlayerFSM : public PlayerMachine {
 public:
  /// The stage on which any lane miss shows the one whole-body miss pose.
  static constexpr std::string_view kWholeMissStage = "scene8_drummer";

  Isstate* currentState = nullptr;
  Parameter parameter;
  StateTable<HeroStateType, 11> States;

  /// Leaves the current state and enters `type` (StateTable::Enter).
  void TransitionState(HeroStateType type) { States.Enter(currentState, type); }
  /// True while the stage built is kWholeMissStage (read when the machine is enabled).
  bool onWholeMissStage() const { return onWholeMissStage_; }

  /// {"SelfContro": [controller names]}
  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);

  PlayerFSM() = default;
  PlayerFSM(const PlayerFSM& other) : PlayerMachine(other) {}

 protected:
  void OnEnable() override;
  void Start() override;
  void Update() override;

 private:
  bool onWholeMissStage_ = false;
};

}  // namespace game
