#include "game/ui/CalibratePanel.h"

#include "game/ui/PanelParts.h"

namespace game {

void CalibratePanel::Awake() {
  UIBase::Awake();
  OnClick(transform(), kCloseButtonPath, [this] { CloseClick(); });
}

void CalibratePanel::CloseClick() { ClosePanel(UIType::CALIBRATE); }

}  // namespace game
