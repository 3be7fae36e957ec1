#pragma once
// The countdown of a run: on LoginNote it shows three pictures and plays "count3", "count2",
// "count1" and "countGo" one second apart, and four seconds after it began it posts SoundStart.
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"

namespace engine {
class PrefabFields;
}  // namespace engine

namespace game {

class TimeReady : public engine::Component {
 public:
  /// Countdown time left, s: 4 at each countdown start, −0 after a run ends.
  static inline float times = 4;

  engine::Image* ReadtImg = nullptr;  ///< the countdown picture: this object's own image
  std::shared_ptr<engine::Sprite> Time3, Time2, Time1;  ///< the three countdown pictures

  /// Starts the countdown: times = 4, the picture shown, LoginNote on, the four steps scheduled.
  void Begin();

  /// Back to the class-wide values of a fresh game (a class-wide reset).
  static void ResetClassState();

  /// The prefab factory of the component type (its fields, see the .cpp).
  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);

 protected:
  void Awake() override;
  void Update() override;

 private:
  void Step(int second);
  void ShowPicture(const std::shared_ptr<engine::Sprite>& sprite, bool opaque);

  bool pictureShown_ = false;  ///< the picture is enabled (kept even when the object has no image)
};

}  // namespace game
