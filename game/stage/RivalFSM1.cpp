#include "game/stage/RivalFSM1.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/play/AnimationRequests.h"
#include "game/stage/RivalFSM.h"
#include "game/stage/RivalState.h"
#include "game/stage/StageAssets.h"

namespace game {

namespace {

using enum RivalStateType1;

/// The second opponent reads Rival_Anmition1::Other_AnmiType1 and always plays on layer 0.
struct SecondRival {
  using Machine = RivalFSM1;
  using Key = RivalStateType1;
  static int& Request() { return Rival_Anmition1::Other_AnmiType1; }
  static constexpr bool kAltLayer = false;
};

/// The intro pose, kept: the second opponent never leaves it by itself.
using Rival_Note_Start1 = RivalHeldPose<SecondRival>;
/// The show state plays nothing and stays.
using Rival_Note_Show1 = RivalHeldPose<SecondRival>;

}  // namespace

void RivalFSM1::OnEnable() {
  Rival_Anmition1::Other_AnmiType1 = 4;
  onPoseHoldingStage_ = StageAssets::NowPrefab() == RivalFSM::kPoseHoldingStage;
}

void RivalFSM1::Start() {
  parameter.animator = gameObject()->GetComponent<engine::Animator>();
  if (!parameter.animator)
    engine::Log::Warning(gameObject()->name() + ": the second opponent machine has no animator beside it");
  RegisterRivalLanes<SecondRival>(*this, RivalStates1, RivalFSM::kIdleState);
  RivalStates1.Register(Ohter_Start, std::make_unique<Rival_Note_Start1>(*this, "Other_Start"));
  RivalStates1.Register(Other_Show, std::make_unique<Rival_Note_Show1>(*this, std::string_view{}));
  TransitionState(idle_Dance);
}

void RivalFSM1::Update() {
  const engine::Animator* animator = parameter.animator.Get();
  if (animator == nullptr || !animator->hasController() || currentState == nullptr) return;
  currentState->OnStay();
}

}  // namespace game
