#pragma once
// The judgement zone that rides on an aim sight: notes whose colliders enter it post the camera
// events, and a player's note whose "Head" is inside may be played. One zone per side; each
// registers itself so notes can read the zone's x.
#include <array>

#include "engine/core/Component.h"
#include "engine/physics/TriggerListener.h"

namespace engine {
class PrefabFields;
}  // namespace engine

namespace game {

class NoteObj;

class NoteTrigger : public engine::Component, public engine::TriggerListener {
 public:
  /// 0: the left sight's zone (lanes Left and Down); 1: the right sight's (Up and Right).
  int side = 0;

  /// The zone of a side (0 or 1) while one is alive, else null.
  static NoteTrigger* ZoneOf(int side);
  /// World x of a side's zone; far off the field when there is none, so nothing is near it.
  static float ZoneX(int side);
  /// Forgets a side's zone (its object is going away, or a fresh game).
  static void ForgetZone(int side);

  void OnTriggerEnter2D(engine::Collider2D* other) override;
  void OnTriggerExit2D(engine::Collider2D* other) override;

  /// The note that owns a part's collider (found through the part's parent), or null.
  static NoteObj* NoteOf(engine::Collider2D* part);

  /// Back to the class-wide values of a fresh game (a class-wide reset).
  static void ResetClassState();

  /// The prefab factory of the component type (its fields, see the .cpp).
  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);

 protected:
  /// Registers as its side's zone while enabled.
  void OnEnable() override;
  void OnDisable() override;

 private:
  static inline std::array<NoteTrigger*, 2> zones_{};
};

}  // namespace game
