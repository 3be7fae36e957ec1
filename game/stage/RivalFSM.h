#pragma once
// The opponent's machine: each frame its current state reads the opponent's pose request of note
// play (Rival_Anmition::Other_AnmiType) and the alternative-pose flag, plays the pose on the
// animator layer the flag chooses and holds it until the request returns to idle. On songs with
// bar-aligned idles the idle loop is then held to the bars. Nothing runs while the animator has no
// controller (the stage hides the character that way). It also keeps the stage's alternative
// opponent and partner controllers and background pictures, by name, for the stage director.
// Its states are the opponent states of RivalState.h.
#include <string_view>

#include "engine/core/Component.h"
#include "game/stage/BarAlignedIdle.h"
#include "game/stage/Isstate.h"
#include "game/stage/Parameter.h"
#include "game/stage/StageAssets.h"

namespace engine {
class PrefabFields;
}

namespace game {

/// The opponent machine's state keys (lane keys in the order Up, Down, Left, Right).
enum class RivalStateType {
  idle_Dance,
  Note_Up,
  Note_Down,
  Note_Left,
  Note_Right,
  Ohter_Start,
  Other_Show,
};

class RivalFSM : public engine::Component, public BarAlignedIdle {
 public:
  /// The stage whose opponent keeps its pose when note play asks for idle.
  static constexpr std::string_view kPoseHoldingStage = "scene1_mate";
  /// The stage whose opponent opens with its intro pose when the notes start.
  static constexpr std::string_view kIntroStage = "scene11_queenfinal";
  static constexpr std::string_view kIdleState = "Other_Idle";

  Isstate* currentState = nullptr;
  Parameter parameter;
  /// The alternative controllers of the opponent and the partner and the alternative background
  /// pictures named on the stage, and the registries built from them when the machine is enabled.
  ControllerList OtherEnemys;
  ControllerList Matecontro;
  SpriteList BgGround;
  ControllerMap OtherEnemysController;
  ControllerMap OtherMateController;
  SpriteMap OtherEnemysBgGround;
  StateTable<RivalStateType, 7> RivalStates;

  /// Leaves the current state and enters `type` (StateTable::Enter).
  void TransitionState(RivalStateType type) { RivalStates.Enter(currentState, type); }
  /// True while the stage built is kPoseHoldingStage (read when the machine is enabled).
  bool onPoseHoldingStage() const { return onPoseHoldingStage_; }

  /// {"OtherEnemys": [controller names], "Matecontro": [controller names], "BgGround": [sprite names]}
  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);

  RivalFSM() = default;
  /// A copy keeps the stage's lists and registries and makes its own states.
  RivalFSM(const RivalFSM& other);

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;

 private:
  bool onPoseHoldingStage_ = false;
};

}  // namespace game
