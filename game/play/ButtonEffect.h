#pragma once
// The lane lights: a short flash of a lane marker's pressed look for a tap, a steady pulsing glow
// for a hold while it is kept. Also remembers which player character sang the last played note.
// Sits on the object of the lane markers (TouchEffect) and makes its lights over them.
#include <array>

#include "engine/core/Component.h"
#include "game/core/Singleton.h"
#include "engine/core/Weak.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

class ButtonEffect : public Singleton<ButtonEffect> {
 public:
  /// The first instance made; a later one destroys its own object.
  static inline ButtonEffect*& instance = _instance;

  /// 0–3 the short lights of lanes 0–3, 4–7 the long lights of lanes 0–3 (made at Start).
  std::array<engine::Weak<engine::SpriteRenderer>, 8> Light;
  /// Which player character sang the last played note (read by the character machines).
  bool isHero1 = false;
  bool isHero2 = false;

  /// Flashes lane `i`'s short light (`isOpen` is not read).
  void ShortLight(bool isOpen, int i);
  /// Starts lane `i`'s long light when `isOpen`, otherwise stops it.
  void LongLight(bool isOpen, int i);
  /// Stops light `light` (0–7) at once.
  void StopLight(int light);

  /// Seconds of a short flash, and the largest opacity of a long light.
  static constexpr float kShortSeconds = 0.25f;
  static constexpr float kLongAlpha = 0.9f;

 protected:
  void Awake() override;
  void Start() override;

 private:
  engine::SpriteRenderer* LightAt(int light) const;
};

}  // namespace game
