/*
 * Turns the lane events of the bus into four flags that the pose rules of both player machines
 * read. A press event sets its flag at once, while a release event clears it through a delayed
 * call. The derived machines call ResetForEnable when enabled and Stay once a frame.
 */
#include "game/stage/PlayerMachine.h"

#include "engine/anim/AnimatorController.h"
#include "engine/core/DelayCall.h"
#include "game/content/SongRules.h"
#include "game/core/EventManager.h"
#include "game/core/RunState.h"

namespace game {

PlayerMachine::PlayerMachine(const PlayerMachine& other)
    : engine::Component(other), BarAlignedIdle(), SelfContro(other.SelfContro), SelfController(other.SelfController) {}

void PlayerMachine::Awake() {
  using Bus = EventManager<GameSceneEvent>;
  const engine::Weak<engine::Component> self(this);
  Bus::AddListener(GameSceneEvent::Short_Note_Up_Btn, self, [this](engine::Component*) { Up_btn = true; });
  Bus::AddListener(GameSceneEvent::Short_Note_Left_Btn, self, [this](engine::Component*) { Left_btn = true; });
  Bus::AddListener(GameSceneEvent::Short_Note_Right_Btn, self, [this](engine::Component*) { Right_btn = true; });
  Bus::AddListener(GameSceneEvent::Short_Note_Down_Btn, self, [this](engine::Component*) { Down_btn = true; });
  // The numbers passed here must match the cases of LaneFlag, for example 1 for Down.
  Bus::AddListener(GameSceneEvent::Short_Note_Down_Btn_Up, self, [this](engine::Component*) { WaitSomeTime(1); });
  Bus::AddListener(GameSceneEvent::Short_Note_Left_Btn_Up, self, [this](engine::Component*) { WaitSomeTime(0); });
  Bus::AddListener(GameSceneEvent::Short_Note_Right_Btn_Up, self, [this](engine::Component*) { WaitSomeTime(3); });
  Bus::AddListener(GameSceneEvent::Short_Note_Up_Btn_Up, self, [this](engine::Component*) { WaitSomeTime(2); });
}

void PlayerMachine::WaitSomeTime(int type) {
  // LaneFlag treats any number outside 0 to 2 as Right, so without this check a type of 7 would
  // clear Right_btn.
  if (type < 0 || type > 3) return;
  StartRoutine(engine::DelayCall([this, type] { LaneFlag(type) = false; }, kLaneFlagHoldSeconds));
}

void PlayerMachine::ResetForEnable(std::size_t cut) {
  Down_btn = Left_btn = Up_btn = Right_btn = false;
  // With no names listed, the registry is left as it was.
  if (!SelfContro.empty()) StageAssets::Register(SelfContro, cut, SelfController);
}

bool& PlayerMachine::LaneFlag(int lane) {
  switch (lane) {
    case 0: return Left_btn;
    case 1: return Down_btn;
    case 2: return Up_btn;
    default: return Right_btn;
  }
}

void PlayerMachine::Stay(Isstate* current, const engine::Weak<engine::Animator>& animator) {
  if (current == nullptr) return;
  // The state goes first because it may switch the pose, and the alignment then works on the
  // animator as this frame's requests left it.
  current->OnStay();
  static const std::int32_t idleHash = engine::AnimatorStringToHash(kIdleState);
  engine::Animator* playing = animator.Get();
  // The song is looked up only when there is an animator, and curSong must be set by then.
  if (playing != nullptr && SongRules::OfId(RunState::curSong->SongID).Has(SongTrait::IdleLoopsOnBars))
    AlignIdleToRun(*playing, idleHash);
}

engine::Component* PlayerMachine::ReadPrefab(PlayerMachine* machine, engine::PrefabFields& fields) {
  if (machine == nullptr) return nullptr;
  StageAssets::ReadControllers(fields, "SelfContro", machine->SelfContro);
  return machine;
}

}  // namespace game
