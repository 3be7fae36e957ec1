#pragma once
// The right aim sight: lanes Up and Right, canvas x from 130 to 290.
#include "engine/core/Weak.h"
#include "game/play/SightControl.h"

namespace engine {
class PrefabFields;
}  // namespace engine

namespace game {

class TouchControl_1 : public SightControl {
 public:
  static constexpr SightRange kRange{130, 290};
  /// The right control of the play screen, set when it starts.
  static inline engine::Weak<TouchControl_1> Instance;

  TouchControl_1() : SightControl(kRange) {}
  TouchControl_1(const TouchControl_1&) = default;

  /// Back to the class-wide values of a fresh game (a class-wide reset).
  static void ResetClassState();

  /// The prefab factory of the component type (its fields, see the .cpp).
  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);

 protected:
  void Start() override;
};

}  // namespace game
