/*
 * Runs the second player character as a machine whose current state applies the SecondHero rule
 * each frame. Enabling clears the lane flags, Start finds the animator before making the states
 * and entering idle, and Update hands the frame to the shared Stay step.
 */
#include "game/stage/PlayerFSM1.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/play/AnimationRequests.h"
#include "game/play/ButtonEffect.h"
#include "game/stage/PlayerState.h"

namespace game {

namespace {

using enum HeroStateType2;

/// The second player's rule: nothing unless the second character sings; then the lane misses and
/// the lane of the note being sung.
struct SecondHero {
  using Machine = PlayerFSM1;
  using Key = HeroStateType2;
  static void PlayAnim(PlayerFSM1& manager) {
    const ButtonEffect* lights = ButtonEffect::instance;
    if (lights == nullptr || !lights->isHero2) return;
    EnterLaneMisses<SecondHero>(manager);
    // The request is read only while a lane flag is set, so with none set even 9 (idle) changes
    // nothing.
    if (!manager.AnyLaneFlag()) return;
    EnterSungLane<SecondHero>(manager, Hero2_Anmition::Self2_AnmiType);
  }
};

}  // namespace

void PlayerFSM1::OnEnable() { ResetForEnable(StageAssets::kLongSuffix); }

void PlayerFSM1::Start() {
  parameter.animator = gameObject()->GetComponent<engine::Animator>();
  if (!parameter.animator)
    engine::Log::Warning(gameObject()->name() + ": the second player machine has no animator beside it");
  // The animator must be set by now: each miss state asks it once, when made, whether its pose
  // exists.
  RegisterHeroLanes<SecondHero>(*this, States2, kIdleState);
  TransitionState(idle_Dance);
  if (const engine::Animator* animator = parameter.animator.Get()) CaptureClip(*animator);
}

void PlayerFSM1::Update() { Stay(currentState, parameter.animator); }

engine::Component* PlayerFSM1::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  return ReadPrefab(object.AddComponent<PlayerFSM1>(), fields);
}

}  // namespace game
