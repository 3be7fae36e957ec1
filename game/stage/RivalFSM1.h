#pragma once
// The second opponent's machine, as RivalFSM with Rival_Anmition1::Other_AnmiType1, always on
// animator layer 0, without the bar-aligned idle; its intro and show states only play a pose (or
// nothing) and stay. Its states are the opponent states of RivalState.h.
#include "engine/core/Component.h"
#include "game/stage/Isstate.h"
#include "game/stage/Parameter.h"

namespace game {

/// The second opponent machine's state keys, as RivalStateType.
enum class RivalStateType1 {
  idle_Dance,
  Note_Up,
  Note_Down,
  Note_Left,
  Note_Right,
  Ohter_Start,
  Other_Show,
};

class RivalFSM1 : public engine::Component {
 public:
  Isstate* currentState = nullptr;
  Parameter parameter;
  StateTable<RivalStateType1, 7> RivalStates1;

  /// Leaves the current state and enters `type` (StateTable::Enter).
  void TransitionState(RivalStateType1 type) { RivalStates1.Enter(currentState, type); }
  /// True while the stage built is RivalFSM::kPoseHoldingStage (read when the machine is enabled).
  bool onPoseHoldingStage() const { return onPoseHoldingStage_; }

  RivalFSM1() = default;
  RivalFSM1(const RivalFSM1& other) : engine::Component(other) {}

 protected:
  void OnEnable() override;
  void Start() override;
  void Update() override;

 private:
  bool onPoseHoldingStage_ = false;
};

}  // namespace game
