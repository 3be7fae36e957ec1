#include "game/ui/SettingPanel.h"

#include "game/ui/PanelParts.h"

namespace game {

void SettingPanel::Awake() {
  UIBase::Awake();
  OnClick(transform(), kCloseButtonPath, [this] { CloseClick(); });
}

void SettingPanel::CloseClick() { ClosePanel(UIType::SETTING); }

}  // namespace game
