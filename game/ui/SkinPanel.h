#pragma once
// The skin shop: characters, partners, opponents, note and sight skins.
// For now the frame, its title and its close button (the back key closes it too).
#include "game/ui/UIBase.h"

namespace game {

class SkinPanel : public UIBase {
 public:
  /// Plays "menuCancel" and hides the panel, animated.
  void CloseClick();

 protected:
  void Awake() override;
};

}  // namespace game
