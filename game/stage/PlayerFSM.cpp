/*
 * Runs a player character's state machine. OnEnable refreshes what depends on the current song's
 * stage, Start binds the animator, registers the states and enters the idle dance, and Update
 * hands the current state to Stay. The states are built on FirstHero, whose PlayAnim turns the
 * miss flags and sung lanes into state changes.
 */
#include "game/stage/PlayerFSM.h"

#include <initializer_list>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/play/AnimationRequests.h"
#include "game/play/ButtonEffect.h"
#include "game/play/NoteObj.h"
#include "game/stage/PlayerState.h"

namespace game {

namespace {

using enum HeroStateType;

bool AnyMiss() { return NoteObj::IsMiss_Left || NoteObj::IsMiss_Down || NoteObj::IsMiss_Up || NoteObj::IsMiss_Right; }

/// The player rule: misses first, the whole-body miss on its stage, then the lane of the note
/// being sung while the player sings.
struct FirstHero {
  using Machine = PlayerFSM;
  using Key = HeroStateType;
  static void PlayAnim(PlayerFSM& manager) {
    EnterLaneMisses<FirstHero>(manager);
    // Comes after the lane misses, so when any lane is missed on this stage, the whole-body miss
    // is requested last of the two.
    if (manager.onWholeMissStage() && AnyMiss()) manager.TransitionState(Note_Miss);
    const ButtonEffect* lights = ButtonEffect::instance;
    // Singing needs all three: the button lights exist, they mark this hero as active, and some
    // lane flag is up. Misses above are handled without these conditions.
    if (lights == nullptr || !lights->isHero1 || !manager.AnyLaneFlag()) return;
    EnterSungLane<FirstHero>(manager, Hero_Anmition::Self_AnmiType);
  }
};

using Note_Died_State = HeroPose<FirstHero>;
using HERO_NOTE_Miss = HeroMiss<FirstHero>;

}  // namespace

void PlayerFSM::OnEnable() {
  ResetForEnable(StageAssets::StageSuffixOfCurrentSong());
  // Worked out once per enable; a prefab change while the machine stays enabled is not noticed
  // until the next one.
  onWholeMissStage_ = StageAssets::NowPrefab() == kWholeMissStage;
}

void PlayerFSM::Start() {
  parameter.animator = gameObject()->GetComponent<engine::Animator>();
  if (!parameter.animator) engine::Log::Warning(gameObject()->name() + ": the player machine has no animator beside it");
  RegisterHeroLanes<FirstHero>(*this, States, kIdleState);
  States.Register(Note_Died, std::make_unique<Note_Died_State>(*this, "HERO_dies"));
  // Passes the addresses of the four flags, not their values, so the state reaches the live flags
  // and one pose covers every lane.
  const std::initializer_list<bool*> anyLane{&NoteObj::IsMiss_Left, &NoteObj::IsMiss_Down, &NoteObj::IsMiss_Up,
                                             &NoteObj::IsMiss_Right};
  States.Register(Note_Miss, std::make_unique<HERO_NOTE_Miss>(*this, "HERO_NOTE_Miss", anyLane));
  // Has to follow the registrations, because a StateTable ignores a request for a key that has no
  // state yet.
  TransitionState(idle_Dance);
  // Skipped without an animator, since there is then no clip to measure; that case has only been
  // logged above.
  if (const engine::Animator* animator = parameter.animator.Get()) CaptureClip(*animator);
}

void PlayerFSM::Update() { Stay(currentState, parameter.animator); }

engine::Component* PlayerFSM::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  return ReadPrefab(object.AddComponent<PlayerFSM>(), fields);
}

}  // namespace game
