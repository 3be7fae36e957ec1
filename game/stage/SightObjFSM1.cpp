/*
 * Clears a leftover shot request whenever the sight is enabled and shows the chosen sight picture
 * again, then lets the current state follow that shared static request on each update.
 */
#include "game/stage/SightObjFSM1.h"

#include "engine/core/GameObject.h"
#include "game/play/AnimationRequests.h"
#include "game/stage/SightObjFSM.h"

namespace game {

int& SightObjFSM1::Request() { return SightObj_Anmition1::Sight_AnmiType1; }

void SightObjFSM1::Awake() { Skinshot = gameObject()->GetComponent<engine::Image>(); }

void SightObjFSM1::OnEnable() {
  SightObj_Anmition1::Sight_AnmiType1 = 0;
  SightObjFSM::ShowSkinShot(Skinshot.Get());
}

void SightObjFSM1::Start() { StartSight(*this, SightStates1); }

void SightObjFSM1::Update() {
  if (currentState1 != nullptr) currentState1->OnStay();
}

}  // namespace game
