#pragma once
// A stage prop that drifts in one direction while the note field moves; touch controls or
// animation events turn it.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class PrefabFields;
}  // namespace engine

namespace game {

class objmove : public engine::Component {
 public:
  engine::Vec3 forw;  ///< drift direction, half a unit per second per unit

  /// 0 stops; 1 left, facing left; 2 up; 3 right, facing right; 4 down; 5 up-left, facing left.
  /// Other values change nothing; 0, 2 and 4 keep the facing.
  void JugeForw(int type);

  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);

 protected:
  void Update() override;
};

}  // namespace game
