#include "game/stage/RivalFSM1.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/play/AnimationRequests.h"
#include "game/stage/RivalFSM.h"
#include "game/stage/StageAssets.h"

namespace game {

namespace {

using enum RivalStateType1;

/// The base of the second opponent's states: the request holder with the second opponent's rule.
class Rival_Anmition1State : public Isstate, public Rival_Anmition1 {
 public:
  explicit Rival_Anmition1State(RivalFSM1& machine) : manager(machine), parameter(machine.parameter) {}
  void OnExit() override {}
  void OnStay() override { PlayAnim(manager); }

  const int Layer = 0;

 protected:
  static void PlayAnim(RivalFSM1& machine) {
    switch (Other_AnmiType1) {
      case 0: machine.TransitionState(Note_Left); break;
      case 1: machine.TransitionState(Note_Down); break;
      case 2: machine.TransitionState(Note_Up); break;
      case 3: machine.TransitionState(Note_Right); break;
      case 4:
        if (!machine.onPoseHoldingStage()) machine.TransitionState(idle_Dance);
        break;
      case 5: machine.TransitionState(Ohter_Start); break;
      case 6: machine.TransitionState(Other_Show); break;
      default: break;
    }
  }
  void Play(std::string_view pose) {
    if (engine::Animator* animator = parameter.animator.Get()) animator->Play(pose, Layer);
  }

  RivalFSM1& manager;
  Parameter& parameter;
};

/// Plays its pose on entry.
class Rival1Pose : public Rival_Anmition1State {
 public:
  Rival1Pose(RivalFSM1& machine, std::string_view pose) : Rival_Anmition1State(machine), pose_(pose) {}
  void OnEnter() override {
    if (!pose_.empty()) Play(pose_);
  }

 private:
  std::string_view pose_;
};

/// The idle pose, played when the controller has it (asked on every entry).
class Rival_Note_idle_Dance1 final : public Rival_Anmition1State {
 public:
  explicit Rival_Note_idle_Dance1(RivalFSM1& machine)
      : Rival_Anmition1State(machine), stateid(engine::AnimatorStringToHash(RivalFSM::kIdleState)) {}
  void OnEnter() override {
    const engine::Animator* animator = parameter.animator.Get();
    hasAction = animator != nullptr && animator->HasState(0, stateid);
    if (hasAction) Play(RivalFSM::kIdleState);
  }

  std::int32_t stateid;
  bool hasAction = false;
};

struct Rival_Note_Up_State1 final : Rival1Pose {
  explicit Rival_Note_Up_State1(RivalFSM1& m) : Rival1Pose(m, "Other_Up") {}
};
struct Rival_Note_Down_State1 final : Rival1Pose {
  explicit Rival_Note_Down_State1(RivalFSM1& m) : Rival1Pose(m, "Other_Down") {}
};
struct Rival_Note_Left_State1 final : Rival1Pose {
  explicit Rival_Note_Left_State1(RivalFSM1& m) : Rival1Pose(m, "Other_Left") {}
};
struct Rival_Note_Right_State1 final : Rival1Pose {
  explicit Rival_Note_Right_State1(RivalFSM1& m) : Rival1Pose(m, "Other_Right") {}
};
/// The intro pose, kept: the second opponent never leaves it by itself.
struct Rival_Note_Start1 final : Rival1Pose {
  explicit Rival_Note_Start1(RivalFSM1& m) : Rival1Pose(m, "Other_Start") {}
  void OnStay() override {}
};
/// The show state plays nothing and stays.
struct Rival_Note_Show1 final : Rival1Pose {
  explicit Rival_Note_Show1(RivalFSM1& m) : Rival1Pose(m, {}) {}
  void OnStay() override {}
};

}  // namespace

void RivalFSM1::TransitionState(RivalStateType1 type) {
  Isstate* next = RivalStates1.Find(type);
  if (next == nullptr) return;
  if (currentState != nullptr) currentState->OnExit();
  currentState = next;
  currentState->OnEnter();
}

void RivalFSM1::OnEnable() {
  Rival_Anmition1::Other_AnmiType1 = 4;
  onPoseHoldingStage_ = StageAssets::NowPrefab() == RivalFSM::kPoseHoldingStage;
}

void RivalFSM1::Start() {
  parameter.animator = gameObject()->GetComponent<engine::Animator>();
  if (!parameter.animator)
    engine::Log::Warning(gameObject()->name() + ": the second opponent machine has no animator beside it");
  RivalStates1.Register(idle_Dance, std::make_unique<Rival_Note_idle_Dance1>(*this));
  RivalStates1.Register(Note_Up, std::make_unique<Rival_Note_Up_State1>(*this));
  RivalStates1.Register(Note_Down, std::make_unique<Rival_Note_Down_State1>(*this));
  RivalStates1.Register(Note_Left, std::make_unique<Rival_Note_Left_State1>(*this));
  RivalStates1.Register(Note_Right, std::make_unique<Rival_Note_Right_State1>(*this));
  RivalStates1.Register(Ohter_Start, std::make_unique<Rival_Note_Start1>(*this));
  RivalStates1.Register(Other_Show, std::make_unique<Rival_Note_Show1>(*this));
  TransitionState(idle_Dance);
}

void RivalFSM1::Update() {
  const engine::Animator* animator = parameter.animator.Get();
  if (animator == nullptr || !animator->hasController() || currentState == nullptr) return;
  currentState->OnStay();
}

}  // namespace game
