#pragma once
// The states of the two sight machines, written once: a machine names the shot request it reads
// (Machine::Request(): 0 at rest, 1 short shot, 2 long shot) and its TransitionState.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/stage/Isstate.h"
#include "game/stage/Parameter.h"

namespace game {

/// The sight machines' state keys (both machines use these).
enum class SightStateType { Default, Short, Long };

/// Normalized time of the short shot after which the sight asks to rest.
inline constexpr float kSightShortDoneAt = 0.95f;

/// A sight state: plays its pose on entry and follows the machine's shot request.
template <class Machine>
class SightState : public Isstate {
 public:
  SightState(Machine& machine, std::string_view pose)
      : manager(machine), parameter(machine.parameter), pose_(pose) {}
  void OnEnter() override {
    if (engine::Animator* animator = parameter.animator.Get()) animator->Play(pose_);
  }
  void OnExit() override {}
  void OnStay() override { PlayAnim(manager); }

 protected:
  static void PlayAnim(Machine& machine) {
    switch (Machine::Request()) {
      case 0: machine.TransitionState(SightStateType::Default); break;
      case 1: machine.TransitionState(SightStateType::Short); break;
      case 2: machine.TransitionState(SightStateType::Long); break;
      default: break;
    }
  }

  Machine& manager;
  Parameter& parameter;

 private:
  std::string_view pose_;
};

/// The short shot asks to rest once it is nearly through.
template <class Machine>
class SightShortState final : public SightState<Machine> {
 public:
  explicit SightShortState(Machine& machine) : SightState<Machine>(machine, "short") {}
  void OnStay() override {
    if (const engine::Animator* animator = this->parameter.animator.Get()) {
      Info = animator->GetCurrentAnimatorStateInfo(0);
      if (Info.normalizedTime > kSightShortDoneAt) Machine::Request() = 0;
    }
    SightState<Machine>::PlayAnim(this->manager);
  }

  engine::AnimatorStateInfo Info;
};

/// Binds the machine's animator, makes its three states in `states` and enters rest (a machine's
/// Start).
template <class Machine>
void StartSight(Machine& machine, StateTable<SightStateType, 3>& states) {
  engine::GameObject* object = machine.gameObject();
  machine.parameter.animator = object->template GetComponent<engine::Animator>();
  if (!machine.parameter.animator)
    engine::Log::Warning(object->name() + ": the sight machine has no animator beside it");
  states.Register(SightStateType::Default, std::make_unique<SightState<Machine>>(machine, "default"));
  states.Register(SightStateType::Short, std::make_unique<SightShortState<Machine>>(machine));
  states.Register(SightStateType::Long, std::make_unique<SightState<Machine>>(machine, "long"));
  machine.TransitionState(SightStateType::Default);
}

}  // namespace game
