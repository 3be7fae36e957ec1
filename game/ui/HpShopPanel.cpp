#include "game/ui/HpShopPanel.h"

#include "game/ui/PanelParts.h"

namespace game {

void HpShopPanel::Awake() {
  UIBase::Awake();
  OnClick(transform(), kCloseButtonPath, [this] { CloseClick(); });
}

void HpShopPanel::CloseClick() { ClosePanel(UIType::HPSHOP); }

}  // namespace game
