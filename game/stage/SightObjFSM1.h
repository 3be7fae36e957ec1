#pragma once
// The machine of the aim sight of lanes Up and Right, as SightObjFSM with
// SightObj_Anmition1::Sight_AnmiType1; its states (SightObjFSM1.cpp) derive from
// SightObj_Anmition1State.
#include "engine/core/Component.h"
#include "engine/core/Weak.h"
#include "engine/ui/Image.h"
#include "game/stage/Isstate.h"
#include "game/stage/Parameter.h"
#include "game/stage/SightObjFSM.h"

namespace game {

class SightObjFSM1 : public engine::Component {
 public:
  Isstate* currentState1 = nullptr;
  Parameter parameter;
  engine::Weak<engine::Image> Skinshot;  ///< the sight picture, on the machine's own object
  StateTable<SightStateType, 3> SightStates1;

  /// As PlayerFSM::TransitionState.
  void TransitionState(SightStateType type);

  SightObjFSM1() = default;
  SightObjFSM1(const SightObjFSM1& other) : engine::Component(other) {}

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
};

}  // namespace game
