#pragma once
// The latency calibration: taps against a beat set the audio offset.
// For now the frame, its title and its close button (the back key closes it too).
#include "game/ui/UIBase.h"

namespace game {

class CalibratePanel : public UIBase {
 public:
  /// Plays "menuCancel" and hides the panel, animated.
  void CloseClick();

 protected:
  void Awake() override;
};

}  // namespace game
