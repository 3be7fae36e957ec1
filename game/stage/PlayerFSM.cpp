#include "game/stage/PlayerFSM.h"

#include <array>
#include <initializer_list>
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

using enum HeroStateType;

std::int32_t IdleHash() {
  static const std::int32_t hash = engine::AnimatorStringToHash(PlayerFSM::kIdleState);
  return hash;
}

bool AnyMiss() { return NoteObj::IsMiss_Left || NoteObj::IsMiss_Down || NoteObj::IsMiss_Up || NoteObj::IsMiss_Right; }

/// The base of the player's states: the request holder with the player rule.
class Hero_AnmitionState : public Isstate, public Hero_Anmition {
 public:
  explicit Hero_AnmitionState(PlayerFSM& machine) : manager(machine), parameter(machine.parameter) {}
  void OnExit() override {}
  void OnStay() override { PlayAnim(manager); }

 protected:
  /// Misses first (Down, Left, Right, Up: a lane miss state clears its flag when left, so the last
  /// set wins), the whole-body miss on its stage, then the lane of the note being sung.
  static void PlayAnim(PlayerFSM& manager) {
    if (NoteObj::IsMiss_Down) manager.TransitionState(Note_Down_Miss);
    if (NoteObj::IsMiss_Left) manager.TransitionState(Note_Left_Miss);
    if (NoteObj::IsMiss_Right) manager.TransitionState(Note_Right_Miss);
    if (NoteObj::IsMiss_Up) manager.TransitionState(Note_Up_Miss);
    if (manager.onWholeMissStage() && AnyMiss()) manager.TransitionState(Note_Miss);
    const ButtonEffect* lights = ButtonEffect::instance;
    if (lights == nullptr || !lights->isHero1 || !manager.AnyLaneFlag()) return;
    switch (Self_AnmiType) {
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

  PlayerFSM& manager;
  Parameter& parameter;
};

/// Plays its pose on entry.
class HeroPose : public Hero_AnmitionState {
 public:
  HeroPose(PlayerFSM& machine, std::string_view pose) : Hero_AnmitionState(machine), pose_(pose) {}
  void OnEnter() override { Play(pose_); }

 private:
  std::string_view pose_;
};

/// A miss pose, played only when the controller had it when the states were made; leaving the
/// state clears the miss flags it shows.
class HeroMiss : public Hero_AnmitionState {
 public:
  HeroMiss(PlayerFSM& machine, std::string_view pose, std::initializer_list<bool*> flags)
      : Hero_AnmitionState(machine), stateid(engine::AnimatorStringToHash(pose)), pose_(pose) {
    const engine::Animator* animator = parameter.animator.Get();
    hasAction = animator != nullptr && animator->HasState(0, stateid);
    std::size_t i = 0;
    for (bool* flag : flags) flags_[i++] = flag;
  }
  void OnEnter() override {
    if (hasAction) Play(pose_);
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

struct Note_idle_Dance final : HeroPose {
  explicit Note_idle_Dance(PlayerFSM& m) : HeroPose(m, PlayerFSM::kIdleState) {}
};
struct Note_Up_State final : HeroPose {
  explicit Note_Up_State(PlayerFSM& m) : HeroPose(m, "HERO_NOTE_Up") {}
};
struct Note_Down_State final : HeroPose {
  explicit Note_Down_State(PlayerFSM& m) : HeroPose(m, "HERO_NOTE_Down") {}
};
struct Note_Left_State final : HeroPose {
  explicit Note_Left_State(PlayerFSM& m) : HeroPose(m, "HERO_NOTE_Left") {}
};
struct Note_Right_State final : HeroPose {
  explicit Note_Right_State(PlayerFSM& m) : HeroPose(m, "HERO_NOTE_Right") {}
};
struct Note_Died_State final : HeroPose {
  explicit Note_Died_State(PlayerFSM& m) : HeroPose(m, "HERO_dies") {}
};
struct HERO_NOTE_Up_Miss final : HeroMiss {
  explicit HERO_NOTE_Up_Miss(PlayerFSM& m) : HeroMiss(m, "HERO_NOTE_Up_Miss", {&NoteObj::IsMiss_Up}) {}
};
struct HERO_NOTE_Right_Miss final : HeroMiss {
  explicit HERO_NOTE_Right_Miss(PlayerFSM& m) : HeroMiss(m, "HERO_NOTE_Right_Miss", {&NoteObj::IsMiss_Right}) {}
};
struct HERO_NOTE_Left_Miss final : HeroMiss {
  explicit HERO_NOTE_Left_Miss(PlayerFSM& m) : HeroMiss(m, "HERO_NOTE_Left_Miss", {&NoteObj::IsMiss_Left}) {}
};
struct HERO_NOTE_Down_Miss final : HeroMiss {
  explicit HERO_NOTE_Down_Miss(PlayerFSM& m) : HeroMiss(m, "HERO_NOTE_Down_Miss", {&NoteObj::IsMiss_Down}) {}
};
struct HERO_NOTE_Miss final : HeroMiss {
  explicit HERO_NOTE_Miss(PlayerFSM& m)
      : HeroMiss(m, "HERO_NOTE_Miss",
                 {&NoteObj::IsMiss_Left, &NoteObj::IsMiss_Down, &NoteObj::IsMiss_Up, &NoteObj::IsMiss_Right}) {}
};

}  // namespace

void PlayerFSM::OnEnable() {
  ResetForEnable(StageAssets::StageSuffixOfCurrentSong());
  onWholeMissStage_ = StageAssets::NowPrefab() == kWholeMissStage;
}

void PlayerFSM::Start() {
  parameter.animator = gameObject()->GetComponent<engine::Animator>();
  if (!parameter.animator) engine::Log::Warning(gameObject()->name() + ": the player machine has no animator beside it");
  States.Register(idle_Dance, std::make_unique<Note_idle_Dance>(*this));
  States.Register(Note_Up, std::make_unique<Note_Up_State>(*this));
  States.Register(Note_Down, std::make_unique<Note_Down_State>(*this));
  States.Register(Note_Left, std::make_unique<Note_Left_State>(*this));
  States.Register(Note_Right, std::make_unique<Note_Right_State>(*this));
  States.Register(Note_Died, std::make_unique<Note_Died_State>(*this));
  States.Register(Note_Up_Miss, std::make_unique<HERO_NOTE_Up_Miss>(*this));
  States.Register(Note_Right_Miss, std::make_unique<HERO_NOTE_Right_Miss>(*this));
  States.Register(Note_Left_Miss, std::make_unique<HERO_NOTE_Left_Miss>(*this));
  States.Register(Note_Down_Miss, std::make_unique<HERO_NOTE_Down_Miss>(*this));
  States.Register(Note_Miss, std::make_unique<HERO_NOTE_Miss>(*this));
  TransitionState(idle_Dance);
  if (const engine::Animator* animator = parameter.animator.Get()) CaptureClip(*animator);
}

void PlayerFSM::Update() {
  if (currentState == nullptr) return;
  currentState->OnStay();
  engine::Animator* animator = parameter.animator.Get();
  if (animator != nullptr && SongRules::OfId(RunState::curSong->SongID).Has(SongTrait::IdleLoopsOnBars))
    AlignIdleToRun(*animator, IdleHash());
}

engine::Component* PlayerFSM::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  auto* machine = object.AddComponent<PlayerFSM>();
  if (machine == nullptr) return nullptr;
  StageAssets::ReadControllers(fields, "SelfContro", machine->SelfContro);
  return machine;
}

}  // namespace game
