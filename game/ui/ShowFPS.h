#pragma once
// The frame-rate overlay for development: "FPS: " and the frames a second measured over the last
// two seconds, in orange at the top left, above every panel. Made at start-up when the setting
// "show_fps" is on.
#include "engine/core/Component.h"
#include "engine/core/Weak.h"
#include "engine/ui/Text.h"

namespace game {

class ShowFPS : public engine::Component {
 public:
  /// Seconds a measurement runs.
  float fpsMeasuringDelta = 2;
  /// Kept for the frame-rate cap; the engine runs at the display's rate and has none.
  int TargetFrame = 30;
  float timePassed = 0;
  int m_FrameCount = 0;
  float m_FPS = 0;

  /// Makes the overlay object (kept across scene loads) with its own canvas and text, or returns
  /// the one that exists.
  static ShowFPS* Create();
  /// The drawn text.
  engine::Weak<engine::Text> label;

 protected:
  void Update() override;
};

}  // namespace game
