#pragma once
// The settings: sound, music, vibration, touch sensitivity and the latency calibration.
// For now the frame, its title and its close button (the back key closes it too).
#include "game/ui/UIBase.h"

namespace game {

class SettingPanel : public UIBase {
 public:
  /// Plays "menuCancel" and hides the panel, animated.
  void CloseClick();

 protected:
  void Awake() override;
};

}  // namespace game
