#pragma once
// What note play has the stage do on the opponent's notes: the stage sits above play, so it
// installs these (its module's registration does); while one is not installed, its step does
// nothing. Each is a plain function, called on the frame a note is played.
namespace game {

class StageHooks {
 public:
  /// Shows the picture of `lane` (0 Left … 3 Right) on the stage's lane mask, RunState::bgaskObj.
  static inline void (*ShowLaneMask)(int lane) = nullptr;
  /// Enables the machine of the opponent "ot" exactly when `first` and that of the second opponent
  /// "ot1" exactly when `second` (children of RunState::CurModeScene; a missing one is skipped).
  static inline void (*SetOpponentMachines)(bool first, bool second) = nullptr;
  /// Sets the opponent "ot" (`second` false) or "ot1" (true) of the stage to its idle state.
  static inline void (*IdleOpponent)(bool second) = nullptr;
};

}  // namespace game
