#pragma once
// The maker's other games: a grid of promoted-app cards (one per app of the promotion list, up to
// a screenful, each an AdItem made from the grid's inactive "cell") and a close button.
#include "game/ui/UIBase.h"

namespace game {

class MoreGamePanel : public UIBase {
 public:
  /// Plays "menuCancel" and hides the panel, animated.
  void onCloseBtn();

  /// Where the promotion cards go, and the card they are made from.
  static constexpr const char* kGridPath = "bg/grid";
  static constexpr const char* kCellName = "cell";
  static constexpr int kColumns = 2, kRows = 3;

 protected:
  void Awake() override;
  void OnShow(bool animation) override;

 private:
  /// One card per app on offer (the cards made at an earlier showing are made again).
  void FillGrid();
};

}  // namespace game
