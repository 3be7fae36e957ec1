#pragma once
// The states of the two player machines, written once. `Rules` names the machine (Machine, its
// state keys Key) and its rule (PlayAnim(machine): the pose the requests ask for), built from the
// lane misses and the sung lane below.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "engine/anim/AnimatorController.h"
#include "game/play/NoteObj.h"
#include "game/stage/Isstate.h"

namespace game {

/// Enters the miss state of each lane missed, Down, Left, Right, Up (a lane miss state clears its
/// flag when left, so the last set wins).
template <class Rules>
void EnterLaneMisses(typename Rules::Machine& machine) {
  using Key = typename Rules::Key;
  if (NoteObj::IsMiss_Down) machine.TransitionState(Key::Note_Down_Miss);
  if (NoteObj::IsMiss_Left) machine.TransitionState(Key::Note_Left_Miss);
  if (NoteObj::IsMiss_Right) machine.TransitionState(Key::Note_Right_Miss);
  if (NoteObj::IsMiss_Up) machine.TransitionState(Key::Note_Up_Miss);
}

/// Enters the pose of the lane `request` names (0 Left, 1 Down, 2 Up, 3 Right, 9 idle).
template <class Rules>
void EnterSungLane(typename Rules::Machine& machine, int request) {
  using Key = typename Rules::Key;
  switch (request) {
    case 0: machine.TransitionState(Key::Note_Left); break;
    case 1: machine.TransitionState(Key::Note_Down); break;
    case 2: machine.TransitionState(Key::Note_Up); break;
    case 3: machine.TransitionState(Key::Note_Right); break;
    case 9: machine.TransitionState(Key::idle_Dance); break;
    default: break;
  }
}

/// The base of a player's states: the machine's rule, each frame.
template <class Rules>
class HeroState : public Isstate {
 public:
  using Machine = typename Rules::Machine;

  explicit HeroState(Machine& machine) : manager(machine), parameter(machine.parameter) {}
  void OnExit() override {}
  void OnStay() override { Rules::PlayAnim(manager); }

 protected:
  void Play(std::string_view pose) {
    if (engine::Animator* animator = parameter.animator.Get()) animator->Play(pose);
  }

  Machine& manager;
  decltype(Machine::parameter)& parameter;
};

/// Plays its pose on entry.
template <class Rules>
class HeroPose final : public HeroState<Rules> {
 public:
  HeroPose(typename Rules::Machine& machine, std::string_view pose) : HeroState<Rules>(machine), pose_(pose) {}
  void OnEnter() override { this->Play(pose_); }

 private:
  std::string_view pose_;
};

/// A miss pose, played only when the controller had it when the states were made; leaving the
/// state clears the miss flags it shows.
template <class Rules>
class HeroMiss final : public HeroState<Rules> {
 public:
  HeroMiss(typename Rules::Machine& machine, std::string_view pose, std::initializer_list<bool*> flags)
      : HeroState<Rules>(machine), stateid(engine::AnimatorStringToHash(pose)), pose_(pose) {
    const engine::Animator* animator = this->parameter.animator.Get();
    hasAction = animator != nullptr && animator->HasState(0, stateid);
    std::size_t i = 0;
    for (bool* flag : flags) flags_[i++] = flag;
  }
  /// The miss pose of one lane, clearing `flag`.
  HeroMiss(typename Rules::Machine& machine, std::string_view pose, bool& flag) : HeroMiss(machine, pose, {&flag}) {}
  void OnEnter() override {
    if (hasAction) this->Play(pose_);
  }
  void OnExit() override {
    for (bool* flag : flags_)
      if (flag) *flag = false;
  }

  std::int32_t stateid;
  bool hasAction = false;

 private:
  std::string_view pose_;
  std::array<bool*, 4> flags_{};
};

/// Makes the idle state (pose `idle`), the four lane states and the four lane miss states of
/// `machine` in `states` (Note_idle_Dance, Note_Up_State, HERO_NOTE_Up_Miss and the others, or
/// the second player's Note2_ and HERO2_ ones).
template <class Rules, class Table>
void RegisterHeroLanes(typename Rules::Machine& machine, Table& states, std::string_view idle) {
  using Key = typename Rules::Key;
  using Pose = HeroPose<Rules>;
  states.Register(Key::idle_Dance, std::make_unique<Pose>(machine, idle));
  states.Register(Key::Note_Up, std::make_unique<Pose>(machine, "HERO_NOTE_Up"));
  states.Register(Key::Note_Down, std::make_unique<Pose>(machine, "HERO_NOTE_Down"));
  states.Register(Key::Note_Left, std::make_unique<Pose>(machine, "HERO_NOTE_Left"));
  states.Register(Key::Note_Right, std::make_unique<Pose>(machine, "HERO_NOTE_Right"));
  using Miss = HeroMiss<Rules>;
  states.Register(Key::Note_Up_Miss, std::make_unique<Miss>(machine, "HERO_NOTE_Up_Miss", NoteObj::IsMiss_Up));
  states.Register(Key::Note_Right_Miss, std::make_unique<Miss>(machine, "HERO_NOTE_Right_Miss", NoteObj::IsMiss_Right));
  states.Register(Key::Note_Left_Miss, std::make_unique<Miss>(machine, "HERO_NOTE_Left_Miss", NoteObj::IsMiss_Left));
  states.Register(Key::Note_Down_Miss, std::make_unique<Miss>(machine, "HERO_NOTE_Down_Miss", NoteObj::IsMiss_Down));
}

}  // namespace game
