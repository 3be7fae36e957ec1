/*
 * Sells coins for watched ads and keeps the shown balance in step with the save. A press starts a
 * rewarded ad; its success adds the coins to SaveData, writes the save and posts DataRefresh,
 * which an enabled panel answers by redrawing the balance. The listener lives from OnEnable to
 * OnDisable.
 */
#include "game/ui/CoinShopPanel.h"

#include <string>

#include "game/content/DataManager.h"
#include "game/content/SaveData.h"
#include "game/core/EventManager.h"
#include "game/services/AdController.h"
#include "game/ui/PanelParts.h"
#include "game/ui/UIManager.h"

namespace game {

void CoinShopPanel::Awake() {
  UIBase::Awake();
  engine::Transform* root = transform();
  videoBtn = FindPart<engine::Button>(root, kVideoPath);
  coinTxt = FindPart<engine::Text>(root, kCoinTextPath);
  // The click handlers hold a weak reference and do nothing once the panel is gone.
  engine::Weak<CoinShopPanel> self(this);
  OnClick(root, kVideoPath, [self] {
    if (CoinShopPanel* panel = self.Get()) panel->onVideo();
  });
  OnClick(root, kCloseButtonPath, [self] {
    if (CoinShopPanel* panel = self.Get()) panel->onClose();
  });
}

void CoinShopPanel::OnEnable() {
  if (engine::Button* button = videoBtn.Get()) button->interactable = true;
  ShowCoins();
  EventManager<DataEvent>::AddListener(DataEvent::DataRefresh, this, [this](engine::Component*) { ShowCoins(); });
}

void CoinShopPanel::OnDisable() {
  // Removed under the same event and owner that OnEnable registered, so repeated openings don't
  // stack up listeners.
  EventManager<DataEvent>::RemoveCallback(DataEvent::DataRefresh, this);
  DataManager::SaveGameDataToJson();
}

void CoinShopPanel::ShowCoins() {
  if (engine::Text* text = coinTxt.Get()) text->SetText(std::to_string(SaveData::Instance().coin));
}

void CoinShopPanel::onVideo() {
  RestButton(*this, videoBtn);
  // The coins are the player's whatever became of the panel meanwhile.
  AdController::Instance().ShowRewardAd(
      [](bool success, AdType) {
        // A failed or broken-off ad changes nothing. On success the coins are added before the
        // save and the notification, since both read the new balance.
        if (!success) return;
        SaveData::Instance().coin += kVideoCoins;
        if (UIManager* manager = UIManager::Instance()) manager->ShowTip("Get 70 coins!", 1.5f, false);
        DataManager::SaveGameDataToJson();
        EventManager<DataEvent>::PostNotification(DataEvent::DataRefresh, nullptr);
      },
      "buy_coin_70", "");
}

void CoinShopPanel::onClose() {
  if (UIManager* manager = UIManager::Instance()) manager->HidePanel(UIType::COINSHOP, true);
}

}  // namespace game
