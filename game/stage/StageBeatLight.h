#pragma once
// A stage light that flashes on the song's beats: every `everyBeats` beats (counted from the song
// clock, shifted by `phaseBeats`) its sprite jumps to `alphaHigh` and `scaleHigh` times its own
// scale, then decays to `alphaLow` and its own scale before the next flash. Without a running song
// it rests at `alphaLow`.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class PrefabFields;
class SpriteRenderer;
}  // namespace engine

namespace game {

class StageBeatLight : public engine::Component {
 public:
  int everyBeats = 4;
  float alphaLow = 0.35f;
  float alphaHigh = 1;
  float scaleHigh = 1.06f;
  float phaseBeats = 0;

  /// How much of the flash is left at `songSeconds` with bars of `barSeconds`: 1 on a flash, falling
  /// to 0 just before the next one; 0 without a tempo or before the first flash.
  float FlashAt(double songSeconds, double barSeconds) const;

  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);

 protected:
  void Awake() override;
  void Update() override;

 private:
  engine::SpriteRenderer* light_ = nullptr;
  engine::Vec3 restScale_{1, 1, 1};
};

}  // namespace game
