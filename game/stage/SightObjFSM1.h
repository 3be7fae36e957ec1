#pragma once
// The machine of the aim sight of lanes Up and Right, as SightObjFSM with
// SightObj_Anmition1::Sight_AnmiType1.
#include "engine/core/Component.h"
#include "engine/core/Weak.h"
#include "engine/ui/Image.h"
#include "game/stage/Isstate.h"
#include "game/stage/Parameter.h"
#include "game/stage/SightState.h"

namespace game {

class SightObjFSM1 : public engine::Component {
 public:
  Isstate* currentState1 = nullptr;
  Parameter parameter;
  engine::Weak<engine::Image> Skinshot;  ///< the sight picture, on the machine's own object
  StateTable<SightStateType, 3> SightStates1;

  /// Leaves the current state and enters `type` (StateTable::Enter).
  void TransitionState(SightStateType type) { SightStates1.Enter(currentState1, type); }
  /// The request this sight follows: SightObj_Anmition1::Sight_AnmiType1.
  static int& Request();

  SightObjFSM1() = default;
  SightObjFSM1(const SightObjFSM1& other) : engine::Component(other) {}

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
};

using SightObj_default1 = SightState<SightObjFSM1>;
using SightObj_short1 = SightShortState<SightObjFSM1>;
using SightObj_long1 = SightState<SightObjFSM1>;

}  // namespace game
