/*
 * Draws the health shop from the counters in SaveData and pays out the extra health point.
 * InitthisData redraws the panel when it is enabled and on each DataRefresh while it stays
 * enabled. A completed ad changes the counters, saves them, then posts DataRefresh, so listeners
 * read values that are already final.
 */
#include "game/ui/HpShopPanel.h"

#include <string>

#include "game/content/DataManager.h"
#include "game/content/SaveData.h"
#include "game/core/EventManager.h"
#include "game/services/AdController.h"
#include "game/ui/PanelParts.h"
#include "game/ui/UIManager.h"

namespace game {
namespace {

std::string Progress(int watched) {
  return std::to_string(watched) + "/" + std::to_string(HpShopPanel::kVideosForHealth);
}

}  // namespace

void HpShopPanel::Awake() {
  UIBase::Awake();
  engine::Transform* root = transform();
  videoBtn = FindPart<engine::Button>(root, kVideoPath);
  videotext = FindPart<engine::Text>(root, kVideoTextPath);
  neverbuy[0] = FindPart(root, kNeverBuyPath);
  overbuy[0] = FindPart(root, kOverBuyPath);
  hpTxt = FindPart<engine::Text>(root, kHpTextPath);
  engine::Weak<HpShopPanel> self(this);
  OnClick(root, kVideoPath, [self] {
    if (HpShopPanel* panel = self.Get()) panel->onVideo();
  });
  OnClick(root, kCloseButtonPath, [self] {
    if (HpShopPanel* panel = self.Get()) panel->onClose();
  });
}

void HpShopPanel::OnEnable() {
  if (engine::Button* button = videoBtn.Get()) button->interactable = true;
  InitthisData();
  EventManager<DataEvent>::AddListener(DataEvent::DataRefresh, this, [this](engine::Component*) { InitthisData(); });
}

void HpShopPanel::OnDisable() {
  // The listener is registered with this as its key and calls into the panel, so each OnEnable
  // needs this removal.
  EventManager<DataEvent>::RemoveCallback(DataEvent::DataRefresh, this);
  DataManager::SaveGameDataToJson();
}

void HpShopPanel::InitthisData() {
  const SaveData& save = SaveData::Instance();
  if (engine::Text* text = videotext.Get()) text->SetText(Progress(save.Hp_Video));
  if (engine::Text* text = hpTxt.Get()) text->SetText(std::to_string(save.Sumhp));
  // Used up stays used up: a count past five (an ad answered after the fifth) keeps the look.
  const bool usedUp = save.Hp_Video >= kVideosForHealth;
  SetShown(overbuy[0].Get(), usedUp);
  SetShown(neverbuy[0].Get(), !usedUp);
}

void HpShopPanel::onVideo() {
  RestButton(*this, videoBtn);
  // The label carries the count before this ad: the first is "buy_health_1_watach0".
  const std::string label = "buy_health_1_watach" + std::to_string(SaveData::Instance().Hp_Video);
  engine::Weak<HpShopPanel> self(this);
  // The reward is counted even when the panel is gone by the time the ad answers; only the
  // progress text needs the panel.
  AdController::Instance().ShowRewardAd(
      [self](bool success, AdType) {
        if (!success) return;
        SaveData& save = SaveData::Instance();
        save.Hp_Video += 1;
        if (HpShopPanel* panel = self.Get())
          if (engine::Text* text = panel->videotext.Get()) text->SetText(Progress(save.Hp_Video));
        // Equality pays once: going from 4 to 5 adds a point, while a late answer that makes it 6
        // adds none.
        if (save.Hp_Video == kVideosForHealth) save.Sumhp += 1;
        DataManager::SaveGameDataToJson();
        EventManager<DataEvent>::PostNotification(DataEvent::DataRefresh, nullptr);
      },
      label, "");
}

void HpShopPanel::onClose() {
  if (UIManager* manager = UIManager::Instance()) manager->HidePanel(UIType::HPSHOP, true);
}

}  // namespace game
