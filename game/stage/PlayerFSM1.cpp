#include "game/stage/PlayerFSM1.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/content/SongRules.h"
#include "game/core/RunState.h"
#include "game/play/AnimationRequests.h"
#include "game/play/ButtonEffect.h"
#include "game/play/NoteObj.h"

namespace game {

namespace {

using enum HeroStateType2;

std::int32_t IdleHash() {
  static const std::int32_t hash = engine::AnimatorStringToHash(PlayerFSM1::kIdleState);
  return hash;
}

/// The base of the second player's states: the request holder with the second player's rule.
class Hero2_AnmitionState : public Isstate, public Hero2_Anmition {
 public:
  explicit Hero2_AnmitionState(PlayerFSM1& machine) : manager(machine), parameter(machine.parameter) {}
  void OnExit() override {}
  void OnStay() override { PlayAnim(manager); }

 protected:
  /// Nothing unless the second character sings; then the lane misses (Down, Left, Right, Up) and
  /// the lane of the note being sung.
  static void PlayAnim(PlayerFSM1& manager) {
    const ButtonEffect* lights = ButtonEffect::instance;
    if (lights == nullptr || !lights->isHero2) return;
    if (NoteObj::IsMiss_Down) manager.TransitionState(Note_Down_Miss);
    if (NoteObj::IsMiss_Left) manager.TransitionState(Note_Left_Miss);
    if (NoteObj::IsMiss_Right) manager.TransitionState(Note_Right_Miss);
    if (NoteObj::IsMiss_Up) manager.TransitionState(Note_Up_Miss);
    if (!manager.AnyLaneFlag()) return;
    switch (Self2_AnmiType) {
      case 0: manager.TransitionState(Note_Left); break;
      case 1: manager.TransitionState(Note_Down); break;
      case 2: manager.TransitionState(Note_Up); break;
      case 3: manager.TransitionState(Note_Right); break;
      case 9: manager.TransitionState(idle_Dance); break;
      default: break;
    }
  }
  void Play(std::string_view pose) {
    if (engine::Animator* animator = parameter.animator.Get()) animator->Play(pose);
  }

  PlayerFSM1& manager;
  Parameter2& parameter;
};

/// Plays its pose on entry.
class Hero2Pose : public Hero2_AnmitionState {
 public:
  Hero2Pose(PlayerFSM1& machine, std::string_view pose) : Hero2_AnmitionState(machine), pose_(pose) {}
  void OnEnter() override { Play(pose_); }

 private:
  std::string_view pose_;
};

/// A lane miss pose, played only when the controller had it when the states were made; leaving
/// the state clears the lane's miss flag.
class Hero2Miss : public Hero2_AnmitionState {
 public:
  Hero2Miss(PlayerFSM1& machine, std::string_view pose, bool& flag)
      : Hero2_AnmitionState(machine), stateid(engine::AnimatorStringToHash(pose)), pose_(pose), flag_(flag) {
    const engine::Animator* animator = parameter.animator.Get();
    hasAction = animator != nullptr && animator->HasState(0, stateid);
  }
  void OnEnter() override {
    if (hasAction) Play(pose_);
  }
  void OnExit() override { flag_ = false; }

  std::int32_t stateid;
  bool hasAction = false;

 private:
  std::string_view pose_;
  bool& flag_;
};

struct Note2_idle_Dance final : Hero2Pose {
  explicit Note2_idle_Dance(PlayerFSM1& m) : Hero2Pose(m, PlayerFSM1::kIdleState) {}
};
struct Note2_Up_State final : Hero2Pose {
  explicit Note2_Up_State(PlayerFSM1& m) : Hero2Pose(m, "HERO_NOTE_Up") {}
};
struct Note2_Down_State final : Hero2Pose {
  explicit Note2_Down_State(PlayerFSM1& m) : Hero2Pose(m, "HERO_NOTE_Down") {}
};
struct Note2_Left_State final : Hero2Pose {
  explicit Note2_Left_State(PlayerFSM1& m) : Hero2Pose(m, "HERO_NOTE_Left") {}
};
struct Note2_Right_State final : Hero2Pose {
  explicit Note2_Right_State(PlayerFSM1& m) : Hero2Pose(m, "HERO_NOTE_Right") {}
};
struct HERO2_NOTE_Up_Miss final : Hero2Miss {
  explicit HERO2_NOTE_Up_Miss(PlayerFSM1& m) : Hero2Miss(m, "HERO_NOTE_Up_Miss", NoteObj::IsMiss_Up) {}
};
struct HERO2_NOTE_Right_Miss final : Hero2Miss {
  explicit HERO2_NOTE_Right_Miss(PlayerFSM1& m) : Hero2Miss(m, "HERO_NOTE_Right_Miss", NoteObj::IsMiss_Right) {}
};
struct HERO2_NOTE_Left_Miss final : Hero2Miss {
  explicit HERO2_NOTE_Left_Miss(PlayerFSM1& m) : Hero2Miss(m, "HERO_NOTE_Left_Miss", NoteObj::IsMiss_Left) {}
};
struct HERO2_NOTE_Down_Miss final : Hero2Miss {
  explicit HERO2_NOTE_Down_Miss(PlayerFSM1& m) : Hero2Miss(m, "HERO_NOTE_Down_Miss", NoteObj::IsMiss_Down) {}
};

}  // namespace

void PlayerFSM1::OnEnable() { ResetForEnable(StageAssets::kLongSuffix); }

void PlayerFSM1::Start() {
  parameter.animator = gameObject()->GetComponent<engine::Animator>();
  if (!parameter.animator)
    engine::Log::Warning(gameObject()->name() + ": the second player machine has no animator beside it");
  States2.Register(idle_Dance, std::make_unique<Note2_idle_Dance>(*this));
  States2.Register(Note_Up, std::make_unique<Note2_Up_State>(*this));
  States2.Register(Note_Down, std::make_unique<Note2_Down_State>(*this));
  States2.Register(Note_Left, std::make_unique<Note2_Left_State>(*this));
  States2.Register(Note_Right, std::make_unique<Note2_Right_State>(*this));
  States2.Register(Note_Up_Miss, std::make_unique<HERO2_NOTE_Up_Miss>(*this));
  States2.Register(Note_Right_Miss, std::make_unique<HERO2_NOTE_Right_Miss>(*this));
  States2.Register(Note_Left_Miss, std::make_unique<HERO2_NOTE_Left_Miss>(*this));
  States2.Register(Note_Down_Miss, std::make_unique<HERO2_NOTE_Down_Miss>(*this));
  TransitionState(idle_Dance);
  if (const engine::Animator* animator = parameter.animator.Get()) CaptureClip(*animator);
}

void PlayerFSM1::Update() {
  if (currentState == nullptr) return;
  currentState->OnStay();
  engine::Animator* animator = parameter.animator.Get();
  if (animator != nullptr && SongRules::OfId(RunState::curSong->SongID).Has(SongTrait::IdleLoopsOnBars))
    AlignIdleToRun(*animator, IdleHash());
}

engine::Component* PlayerFSM1::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  auto* machine = object.AddComponent<PlayerFSM1>();
  if (machine == nullptr) return nullptr;
  StageAssets::ReadControllers(fields, "SelfContro", machine->SelfContro);
  return machine;
}

}  // namespace game
