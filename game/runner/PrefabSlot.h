#pragma once
// A place in a prefab that another prefab fills: the play screen names the parts other prefabs
// hold (the HUD, the sights, the lanes) by resource path, and the runner puts an instance of each
// where its slot stands, under the slot's name, before anything of the tree wakes.
#include <string>

#include "engine/core/Component.h"

namespace engine {
class GameObject;
}

namespace game {

class PrefabSlot : public engine::Component {
 public:
  std::string prefab;  ///< resource path of the prefab that fills the slot

  /// Replaces every slot below `root` (inactive objects included) by an instance of its prefab,
  /// named as the slot and at its place among its siblings. False, with an error logged, when a
  /// prefab cannot be loaded or built; the slots already filled stay filled.
  static bool FillAll(engine::GameObject& root);
};

}  // namespace game
