#pragma once
// Background props that fly across the stage, one flight after another, in the motion the stage
// asset picks (`Songid`); the scene's prop events start and end the flights.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Weak.h"

namespace engine {
class PrefabFields;
}  // namespace engine

namespace game {

class BgMove : public engine::Component {
 public:
  // The motions a stage asset can pick.
  static constexpr int kRisingProps = 0;      ///< a prop rises from below, shrinking, at its own speed
  static constexpr int kFloatingLights = 1174;  ///< UI lights drift up and pulse; sprites fall from above
  static constexpr int kFallingProps = 1178;  ///< props fall from above the stage

  float speed = 1;                        ///< units per second of a speed-based flight
  engine::Weak<engine::GameObject> obj;   ///< the prop flown (this object when none is named)
  float t = 0;                            ///< 1: ready for the next flight
  engine::Vec3 startPosition, endPosition;  ///< the current flight
  int Songid = kRisingProps;              ///< which motion

  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);

 protected:
  void Awake() override;
  void Update() override;

 private:
  engine::GameObject* Prop() const;
  void Fly();
  void Landed() { t = 1; }
  /// The scene's props are put away: flights stop and the prop goes below the stage.
  void PutAway();

  std::string objPath_;  // from the prefab: path of the prop below this object
};

}  // namespace game
