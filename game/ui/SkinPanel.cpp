#include "game/ui/SkinPanel.h"

#include "game/ui/PanelParts.h"

namespace game {

void SkinPanel::Awake() {
  UIBase::Awake();
  OnClick(transform(), kCloseButtonPath, [this] { CloseClick(); });
}

void SkinPanel::CloseClick() { ClosePanel(UIType::SKIN); }

}  // namespace game
