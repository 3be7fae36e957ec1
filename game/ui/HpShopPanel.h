#pragma once
// The health shop: health points for rewarded ads and coins.
// For now the frame, its title and its close button (the back key closes it too).
#include "game/ui/UIBase.h"

namespace game {

class HpShopPanel : public UIBase {
 public:
  /// Plays "menuCancel" and hides the panel, animated.
  void CloseClick();

 protected:
  void Awake() override;
};

}  // namespace game
