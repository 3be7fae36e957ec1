#pragma once
// What the two player machines (PlayerFSM, PlayerFSM1) share: the lane flags that the lane events
// of the bus keep while a hit note of the player lasts, the alternative controllers the stage
// gives the character, and the bar-aligned idle loop.
#include <cstddef>
#include <string_view>

#include "engine/anim/Animator.h"
#include "engine/core/Weak.h"

#include "engine/core/Component.h"
#include "game/stage/BarAlignedIdle.h"
#include "game/stage/Isstate.h"
#include "game/stage/StageAssets.h"

namespace engine {
class PrefabFields;
}

namespace game {

class PlayerMachine : public engine::Component, public BarAlignedIdle {
 public:
  /// Set while a hit note of that lane is active (cleared 0.001 s after the note is done).
  bool Down_btn = false, Left_btn = false, Up_btn = false, Right_btn = false;
  /// The alternative controllers named on the stage, and the registry built from them when the
  /// machine is enabled (the stage director swaps them in by name).
  ControllerList SelfContro;
  ControllerMap SelfController;

  /// After 0.001 s, clears the flag of lane `type` (0 Left, 1 Down, 2 Up, 3 Right).
  void WaitSomeTime(int type);
  bool AnyLaneFlag() const { return Down_btn || Left_btn || Up_btn || Right_btn; }

  static constexpr float kLaneFlagHoldSeconds = 0.001f;
  /// The idle pose the bar-aligned loop holds.
  static constexpr std::string_view kIdleState = "HERO_NOTE_Idle";

 protected:
  PlayerMachine() = default;
  /// A copy keeps the stage's controllers; it starts with clear flags and makes its own states.
  PlayerMachine(const PlayerMachine& other);

  /// Subscribes to the lane events.
  void Awake() override;
  /// The enable step: clear lane flags, then the registry rebuilt with names cut by `cut` characters.
  void ResetForEnable(std::size_t cut);
  bool& LaneFlag(int lane);
  /// A frame: the current state (if any) stays, then on songs with bar-aligned idles the idle loop
  /// of `animator` is held to the bars.
  void Stay(Isstate* current, const engine::Weak<engine::Animator>& animator);
  /// Reads {"SelfContro": [controller names]} into `machine` (a null machine stays null).
  static engine::Component* ReadPrefab(PlayerMachine* machine, engine::PrefabFields& fields);
};

}  // namespace game
