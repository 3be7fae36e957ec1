#pragma once
// The states of the two opponent machines, written once. `Rules` names the machine (Machine, its
// state keys Key and the request it reads, Request(): lanes 0-3, 4 idle, 5 intro, 6 show) and
// whether the pose layer follows the alternative-pose flag (kAltLayer).
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/anim/AnimatorController.h"
#include "game/play/NoteObj.h"
#include "game/stage/Isstate.h"
#include "game/stage/Parameter.h"

namespace game {

/// The base of an opponent's states: the opponent rule, and the animator layer the state plays its
/// pose on (updated only while the state is current).
template <class Rules>
class RivalState : public Isstate {
 public:
  using Machine = typename Rules::Machine;
  using Key = typename Rules::Key;

  explicit RivalState(Machine& machine) : manager(machine), parameter(machine.parameter) {}
  void OnExit() override {}
  void OnStay() override { PlayAnim(manager); }

  int Layer = 0;

 protected:
  /// With kAltLayer, the alternative layer weighed in or out by Is_Alt first; then the requested pose.
  void PlayAnim(Machine& machine) {
    if constexpr (Rules::kAltLayer) {
      engine::Animator* animator = parameter.animator.Get();
      if (animator == nullptr) return;
      Layer = NoteObj::Is_Alt ? 1 : 0;
      animator->SetLayerWeight(Layer, 1);
      if (Layer == 0 && animator->layerCount() > 1) animator->SetLayerWeight(1, 0);
    }
    switch (Rules::Request()) {
      case 0: machine.TransitionState(Key::Note_Left); break;
      case 1: machine.TransitionState(Key::Note_Down); break;
      case 2: machine.TransitionState(Key::Note_Up); break;
      case 3: machine.TransitionState(Key::Note_Right); break;
      case 4:
        if (!machine.onPoseHoldingStage()) machine.TransitionState(Key::idle_Dance);
        break;
      case 5: machine.TransitionState(Key::Ohter_Start); break;
      case 6: machine.TransitionState(Key::Other_Show); break;
      default: break;
    }
  }
  void Play(std::string_view pose) {
    if (engine::Animator* animator = parameter.animator.Get()) animator->Play(pose, Layer);
  }

  Machine& manager;
  Parameter& parameter;
};

/// Plays its pose on entry (an empty pose plays nothing).
template <class Rules>
class RivalPose : public RivalState<Rules> {
 public:
  RivalPose(typename Rules::Machine& machine, std::string_view pose) : RivalState<Rules>(machine), pose_(pose) {}
  void OnEnter() override {
    if (!pose_.empty()) this->Play(pose_);
  }

 private:
  std::string_view pose_;
};

/// A pose kept for the rest of the song: it no longer follows the requests.
template <class Rules>
class RivalHeldPose final : public RivalPose<Rules> {
 public:
  using RivalPose<Rules>::RivalPose;
  void OnStay() override {}
};

/// The idle pose, played when the controller has it (asked on every entry).
template <class Rules>
class RivalIdle final : public RivalState<Rules> {
 public:
  RivalIdle(typename Rules::Machine& machine, std::string_view pose)
      : RivalState<Rules>(machine), stateid(engine::AnimatorStringToHash(pose)), pose_(pose) {}
  void OnEnter() override {
    const engine::Animator* animator = this->parameter.animator.Get();
    hasAction = animator != nullptr && animator->HasState(0, stateid);
    if (hasAction) this->Play(pose_);
  }

  std::int32_t stateid;
  bool hasAction = false;

 private:
  std::string_view pose_;
};

/// Makes the idle state (pose `idle`) and the four lane states of `machine` in `states`
/// (Rival_Note_idle_Dance, Rival_Note_Up_State and the others, or their twins ending in 1); the
/// intro and show states are each machine's own.
template <class Rules, class Table>
void RegisterRivalLanes(typename Rules::Machine& machine, Table& states, std::string_view idle) {
  using Key = typename Rules::Key;
  states.Register(Key::idle_Dance, std::make_unique<RivalIdle<Rules>>(machine, idle));
  states.Register(Key::Note_Up, std::make_unique<RivalPose<Rules>>(machine, "Other_Up"));
  states.Register(Key::Note_Down, std::make_unique<RivalPose<Rules>>(machine, "Other_Down"));
  states.Register(Key::Note_Left, std::make_unique<RivalPose<Rules>>(machine, "Other_Left"));
  states.Register(Key::Note_Right, std::make_unique<RivalPose<Rules>>(machine, "Other_Right"));
}

}  // namespace game
