#include "game/ui/MoreGamePanel.h"

#include "game/ui/PanelParts.h"

namespace game {

void MoreGamePanel::Awake() {
  UIBase::Awake();
  OnClick(transform(), kCloseButtonPath, [this] { onCloseBtn(); });
}

void MoreGamePanel::onCloseBtn() { ClosePanel(UIType::MOREGAME); }

}  // namespace game
