/*
 * Wires the offline notice's single button to the shared dialog close, sound included.
 */
#include "game/ui/OffNetPanel.h"

#include "game/ui/PanelParts.h"

namespace game {

void OffNetPanel::Awake() {
  UIBase::Awake();
  OnClick(transform(), "bg/okBtn", [this] { OKtbn(); });
}

void OffNetPanel::OKtbn() { ClosePanel(UIType::OffNetPanel); }

}  // namespace game
