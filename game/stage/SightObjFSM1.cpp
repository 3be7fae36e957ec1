#include "game/stage/SightObjFSM1.h"

#include <memory>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/play/AnimationRequests.h"

namespace game {

namespace {

using enum SightStateType;

/// The base of the second sight's states: the request holder with the sight rule.
class SightObj_Anmition1State : public Isstate, public SightObj_Anmition1 {
 public:
  SightObj_Anmition1State(SightObjFSM1& machine, std::string_view pose)
      : manager(machine), parameter(machine.parameter), pose_(pose) {}
  void OnEnter() override {
    if (engine::Animator* animator = parameter.animator.Get()) animator->Play(pose_);
  }
  void OnExit() override {}
  void OnStay() override { PlayAnim(manager); }

 protected:
  static void PlayAnim(SightObjFSM1& machine) {
    switch (Sight_AnmiType1) {
      case 0: machine.TransitionState(Default); break;
      case 1: machine.TransitionState(Short); break;
      case 2: machine.TransitionState(Long); break;
      default: break;
    }
  }

  SightObjFSM1& manager;
  Parameter& parameter;

 private:
  std::string_view pose_;
};

struct SightObj_default1 final : SightObj_Anmition1State {
  explicit SightObj_default1(SightObjFSM1& m) : SightObj_Anmition1State(m, "default") {}
};
struct SightObj_long1 final : SightObj_Anmition1State {
  explicit SightObj_long1(SightObjFSM1& m) : SightObj_Anmition1State(m, "long") {}
};
/// The short shot asks to rest once it is nearly through.
class SightObj_short1 final : public SightObj_Anmition1State {
 public:
  explicit SightObj_short1(SightObjFSM1& m) : SightObj_Anmition1State(m, "short") {}
  void OnStay() override {
    if (const engine::Animator* animator = parameter.animator.Get()) {
      Info = animator->GetCurrentAnimatorStateInfo(0);
      if (Info.normalizedTime > SightObjFSM::kShortDoneAt) Sight_AnmiType1 = 0;
    }
    PlayAnim(manager);
  }

  engine::AnimatorStateInfo Info;
};

}  // namespace

void SightObjFSM1::TransitionState(SightStateType type) {
  Isstate* next = SightStates1.Find(type);
  if (next == nullptr) return;
  if (currentState1 != nullptr) currentState1->OnExit();
  currentState1 = next;
  currentState1->OnEnter();
}

void SightObjFSM1::Awake() { Skinshot = gameObject()->GetComponent<engine::Image>(); }

void SightObjFSM1::OnEnable() {
  SightObj_Anmition1::Sight_AnmiType1 = 0;
  SightObjFSM::ShowSkinShot(Skinshot.Get());
}

void SightObjFSM1::Start() {
  parameter.animator = gameObject()->GetComponent<engine::Animator>();
  if (!parameter.animator) engine::Log::Warning(gameObject()->name() + ": the sight machine has no animator beside it");
  SightStates1.Register(Default, std::make_unique<SightObj_default1>(*this));
  SightStates1.Register(Short, std::make_unique<SightObj_short1>(*this));
  SightStates1.Register(Long, std::make_unique<SightObj_long1>(*this));
  TransitionState(Default);
}

void SightObjFSM1::Update() {
  if (currentState1 != nullptr) currentState1->OnStay();
}

}  // namespace game
