#pragma once
// The machine of the aim sight of lanes Left and Down: note play asks for a shot
// (SightObj_Anmition::Sight_AnmiType 1 short, 2 long, 0 at rest) and the state of that shot plays
// it on the sight's animator, whose controller animates only the scale and alpha of the sight
// picture. When enabled it shows the sight picture of the skin chosen in the shop. Its states are
// the sight states of SightState.h reading SightObj_Anmition::Sight_AnmiType.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Weak.h"
#include "engine/ui/Image.h"
#include "game/stage/Isstate.h"
#include "game/stage/Parameter.h"
#include "game/stage/SightState.h"

namespace game {

class SightObjFSM : public engine::Component {
 public:
  Isstate* currentState = nullptr;
  Parameter parameter;
  engine::Weak<engine::Image> Skinshot;  ///< the sight picture, on the machine's own object
  StateTable<SightStateType, 3> SightStates;

  /// Leaves the current state and enters `type` (StateTable::Enter).
  void TransitionState(SightStateType type) { SightStates.Enter(currentState, type); }
  /// The request this sight follows: SightObj_Anmition::Sight_AnmiType.
  static int& Request();

  /// The built-in sight picture of the shot skin `skinShotId` (0 is picture 1).
  static std::string SkinShotPath(int skinShotId);
  /// Gives `image` the sight picture of the saved shot skin; a picture that cannot be read leaves
  /// the image as it is (warning).
  static void ShowSkinShot(engine::Image* image);

  SightObjFSM() = default;
  SightObjFSM(const SightObjFSM& other) : engine::Component(other) {}

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
};

using SightObj_default = SightState<SightObjFSM>;
using SightObj_short = SightShortState<SightObjFSM>;
using SightObj_long = SightState<SightObjFSM>;

}  // namespace game
