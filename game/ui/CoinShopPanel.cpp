#include "game/ui/CoinShopPanel.h"

#include "game/ui/PanelParts.h"

namespace game {

void CoinShopPanel::Awake() {
  UIBase::Awake();
  OnClick(transform(), kCloseButtonPath, [this] { CloseClick(); });
}

void CoinShopPanel::CloseClick() { ClosePanel(UIType::COINSHOP); }

}  // namespace game
