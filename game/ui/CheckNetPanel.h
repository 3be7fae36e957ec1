#pragma once
// Shown while the device is found offline: "Network Connecting" with dots that count down from
// four to one, one step every half second.
#include "engine/core/Weak.h"
#include "engine/ui/Text.h"
#include "game/ui/UIBase.h"

namespace game {

class CheckNetPanel : public UIBase {
 public:
  engine::Weak<engine::Text> connectingText;
  /// Seconds into the current round of dots.
  float textTime = 0;

  void RefreshUI() override {}

 protected:
  void Awake() override;
  void Update() override;
};

}  // namespace game
