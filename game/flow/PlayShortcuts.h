#pragma once
// The desktop's keys in the game scene, and the pause a player expects when the window loses
// focus. The keys are the bindings' (KeyBindings): by default Space or P pause the run as the HUD's
// pause button does, D and F put the left sight on lanes Left and Down, J and K the right one on Up
// and Right.
#include "engine/core/Component.h"

namespace game {

class PlayShortcuts : public engine::Component {
 protected:
  void Update() override;
  void OnApplicationPause(bool paused) override;

 private:
  /// Notes are out and no panel stands over the run.
  bool RunTakesInput() const;

  int pauseSeenFrame_ = -2;  // the last frame the pause panel was up: its closing key must not reopen it
};

}  // namespace game
