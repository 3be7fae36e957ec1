#pragma once
// The maker's other games: a grid of promotion icons (filled by the promotion widgets) and a close
// button.
#include "game/ui/UIBase.h"

namespace game {

class MoreGamePanel : public UIBase {
 public:
  /// Plays "menuCancel" and hides the panel, animated.
  void onCloseBtn();

  /// Where the promotion icons go.
  static constexpr const char* kGridPath = "bg/grid";

 protected:
  void Awake() override;
};

}  // namespace game
