/*
 * Shows promoted apps as cards cloned from a template cell. Each showing rebuilds the grid before
 * the base class shows the panel, so the cards follow the current promotion list.
 */
#include "game/ui/MoreGamePanel.h"

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "game/services/PromoManager.h"
#include "game/ui/AdItem.h"
#include "game/ui/PanelParts.h"

namespace game {

void MoreGamePanel::Awake() {
  UIBase::Awake();
  OnClick(transform(), kCloseButtonPath, [this] { onCloseBtn(); });
}

void MoreGamePanel::OnShow(bool animation) {
  FillGrid();
  UIBase::OnShow(animation);
}

void MoreGamePanel::FillGrid() {
  engine::Transform* grid = transform()->Find(kGridPath);
  engine::Transform* cell = grid ? grid->Find(kCellName) : nullptr;
  if (!cell) return;
  std::vector<engine::GameObject*> made;
  // Collected first, so that destroying cards cannot disturb the walk over the children; the
  // template is spared for the next fill.
  for (int i = 0; i < grid->childCount(); ++i)
    if (engine::Transform* child = grid->GetChild(i); child != cell) made.push_back(child->gameObject());
  for (engine::GameObject* old : made) {
    // Renamed and hidden so that an old card is neither seen nor found as "app0" should it outlast
    // this call.
    old->SetName("gone");
    old->SetActive(false);
    engine::Object::Destroy(old);
  }

  const PromoManager* promo = PromoManager::Instance();
  const int apps = promo ? static_cast<int>(promo->appList.size()) : 0;
  const int cards = std::min(apps, kColumns * kRows);
  auto* gridRect = grid->gameObject()->GetComponent<engine::RectTransform>();
  auto* cellRect = cell->gameObject()->GetComponent<engine::RectTransform>();
  if (!gridRect || !cellRect) return;
  const engine::Vec2 area = gridRect->rect().size();
  const float columnWidth = area.x / kColumns, rowHeight = area.y / kRows;
  for (int i = 0; i < cards; ++i) {
    engine::GameObject* card = engine::Instantiate(cell->gameObject(), grid);
    card->SetName("app" + std::to_string(i));
    if (auto* rect = card->GetComponent<engine::RectTransform>()) {
      const int column = i % kColumns, row = i / kColumns;
      // Cell centres, measured from the grid's centre with y upwards. In a 600 by 900 grid, card 3
      // is column 1, row 1: x = -300 + 300 * 1.5 = 150, y = 450 - 300 * 1.5 = 0.
      rect->SetAnchoredPosition({-area.x / 2 + columnWidth * (static_cast<float>(column) + 0.5f),
                                 area.y / 2 - rowHeight * (static_cast<float>(row) + 0.5f)});
    }
    card->SetActive(true);
    if (auto* item = card->GetComponent<AdItem>()) item->RereshData();
  }
}

void MoreGamePanel::onCloseBtn() { ClosePanel(UIType::MOREGAME); }

}  // namespace game
