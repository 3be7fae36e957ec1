#pragma once
// The machine of the aim sight of lanes Left and Down: note play asks for a shot
// (SightObj_Anmition::Sight_AnmiType 1 short, 2 long, 0 at rest) and the state of that shot plays
// it on the sight's animator, whose controller animates only the scale and alpha of the sight
// picture. When enabled it shows the sight picture of the skin chosen in the shop. The states
// (SightObjFSM.cpp) derive from SightObj_AnmitionState, the holder SightObj_Anmition with the
// sight rule added.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Weak.h"
#include "engine/ui/Image.h"
#include "game/stage/Isstate.h"
#include "game/stage/Parameter.h"

namespace game {

/// The sight machines' state keys (both machines use these).
enum class SightStateType { Default, Short, Long };

class SightObjFSM : public engine::Component {
 public:
  Isstate* currentState = nullptr;
  Parameter parameter;
  engine::Weak<engine::Image> Skinshot;  ///< the sight picture, on the machine's own object
  StateTable<SightStateType, 3> SightStates;

  /// As PlayerFSM::TransitionState.
  void TransitionState(SightStateType type);

  /// The built-in sight picture of the shot skin `skinShotId` (0 is picture 1).
  static std::string SkinShotPath(int skinShotId);
  /// Gives `image` the sight picture of the saved shot skin; a picture that cannot be read leaves
  /// the image as it is (warning).
  static void ShowSkinShot(engine::Image* image);
  /// Normalized time of the short shot after which the sight asks to rest.
  static constexpr float kShortDoneAt = 0.95f;

  SightObjFSM() = default;
  SightObjFSM(const SightObjFSM& other) : engine::Component(other) {}

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
};

}  // namespace game
