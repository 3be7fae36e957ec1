#pragma once
// A control that reports its press and its release apart (a button held down, a pad tapped the
// moment a beat is heard): onDown when a pointer presses it while the canvas groups above let it
// react, onUp when that pointer lifts, wherever it lifts.
#include <functional>

#include "engine/core/Component.h"
#include "engine/ui/PointerEvent.h"

namespace engine {
class Transform;
}  // namespace engine

namespace game {

class HoldButton : public engine::Component, public engine::PointerDownHandler, public engine::PointerUpHandler {
 public:
  std::function<void()> onDown;
  std::function<void()> onUp;

  /// Adds a HoldButton to the object at `path` under `root` with these calls; null (warning) when
  /// the object is missing.
  static HoldButton* On(engine::Transform* root, const char* path, std::function<void()> down,
                        std::function<void()> up = {});

  void OnPointerDown(const engine::PointerEvent& event) override;
  void OnPointerUp(const engine::PointerEvent& event) override;

 private:
  bool held_ = false;
};

}  // namespace game
