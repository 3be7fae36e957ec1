#pragma once
// The second player character's machine, as PlayerFSM for the notes the second character sings
// (ButtonEffect::isHero2): Hero2_Anmition::Self2_AnmiType and its own lane flags choose the pose,
// the lane misses show only while it sings, and it has no death and no whole-body miss pose. Its
// states are the player states of PlayerState.h under the second player's rule (PlayerFSM1.cpp).
#include <string_view>

#include "game/stage/Isstate.h"
#include "game/stage/Parameter.h"
#include "game/stage/PlayerMachine.h"

namespace engine {
class PrefabFields;
}

namespace game {

/// The second player machine's state keys; 5 (Note_Died) and 10 (Note_Miss) have no state.
enum class HeroStateType2 {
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

class PlayerFSM1 : public PlayerMachine {
 public:
  Isstate* currentState = nullptr;
  Parameter2 parameter;
  StateTable<HeroStateType2, 11> States2;

  /// Leaves the current state and enters `type` (StateTable::Enter).
  void TransitionState(HeroStateType2 type) { States2.Enter(currentState, type); }

  /// {"SelfContro": [controller names]}; their names always lose 14 trailing characters.
  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);

  PlayerFSM1() = default;
  PlayerFSM1(const PlayerFSM1& other) : PlayerMachine(other) {}

 protected:
  void OnEnable() override;
  void Start() override;
  void Update() override;
};

}  // namespace game
