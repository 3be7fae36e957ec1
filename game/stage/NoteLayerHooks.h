#pragma once
// The stage's side of what note play asks of it (game/core/StageHooks): installed by the stage
// module's registration.
namespace game {

class NoteLayerHooks {
 public:
  /// Installs the stage's hooks in StageHooks (the ones whose stage pieces exist).
  static void Install();
  /// Shows the lane mask's picture of `lane`: the BgMaskArray picture on the SpriteRenderer of
  /// RunState::bgaskObj; nothing without a mask, its pictures or one for that lane.
  static void ShowLaneMask(int lane);
  /// Enables the machine of the stage's opponent "ot" (RivalFSM) exactly when `first` and that of
  /// the second opponent "ot1" (RivalFSM1) exactly when `second`; a missing one is skipped.
  static void SetOpponentMachines(bool first, bool second);
  /// Plays "Other_Idle" on the animator of the stage's opponent "ot" (`second` false) or "ot1".
  static void IdleOpponent(bool second);
};

}  // namespace game
