#pragma once
// The left aim sight: lanes Left and Down, canvas x from -285 to -130. It also stops both sights'
// tutorial slides and hides both hand hints on Tuo.
#include "engine/core/Weak.h"
#include "game/play/SightControl.h"

namespace engine {
class PrefabFields;
}  // namespace engine

namespace game {

class TouchControl_1;

class TouchControl : public SightControl {
 public:
  static constexpr SightRange kRange{-285, -130};
  /// The left control of the play screen, set when it starts.
  static inline engine::Weak<TouchControl> Instance;

  /// A drag began since start (recorded, not read).
  bool IsTouch = false;
  /// The right control, for the Tuo listener (found when this one starts).
  engine::Weak<TouchControl_1> touch1;

  TouchControl() : SightControl(kRange) {}
  TouchControl(const TouchControl&) = default;

  /// Back to the class-wide values of a fresh game (a class-wide reset).
  static void ResetClassState();

  /// The prefab factory of the component type (its fields, see the .cpp).
  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);

 protected:
  void Awake() override;
  void Start() override;
  void OnBeginDrag(const engine::PointerEvent& event) override;
  void OnSightReset() override;
};

}  // namespace game
