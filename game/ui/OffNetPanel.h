#pragma once
// Told when a song is started without a network: one button closes it.
#include "game/ui/UIBase.h"

namespace game {

class OffNetPanel : public UIBase {
 public:
  /// Hides the panel, animated, and plays "menuCancel".
  void OKtbn();

 protected:
  void Awake() override;
};

}  // namespace game
