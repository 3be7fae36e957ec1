/*
 * Pays coins once a showing, by a plain claim or after a rewarded ad. Both ways meet in Take,
 * which credits SaveData, tells the listeners, stamps the time, saves and hides the panel. taken_
 * and adRequest_ are renewed in OnEnable, so each showing can pay again while an ad answer from an
 * earlier one is ignored.
 */
#include "game/ui/RewardPanel.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "game/content/DataManager.h"
#include "game/content/NetworkTool.h"
#include "game/content/SaveData.h"
#include "game/core/EventManager.h"
#include "game/services/AdController.h"
#include "game/services/AudioManager.h"
#include "game/ui/PanelParts.h"
#include "game/ui/UIManager.h"

namespace game {

void RewardPanel::Awake() {
  UIBase::Awake();
  engine::Transform* root = transform();
  claimBtnObj = FindPart(root, kClaimPath);
  adButton = FindPart<engine::Button>(root, kVideoPath);
  coinTxt = FindPart<engine::Text>(root, kCoinTextPath);
  rewardTxt = FindPart<engine::Text>(root, kRewardTextPath);
  engine::Weak<RewardPanel> self(this);
  OnClick(root, kClaimPath, [self] {
    if (RewardPanel* panel = self.Get()) panel->onClaim();
  });
  OnClick(root, kVideoPath, [self] {
    if (RewardPanel* panel = self.Get()) panel->onVideoBtn();
  });
  // Closing without a reward leaves the day unstamped: the offer comes again.
  OnClick(root, kCloseButtonPath, [] { ClosePanel(UIType::REWARD); });
}

void RewardPanel::OnEnable() {
  taken_ = false;
  ++adRequest_;  // an answer still out belongs to an earlier showing
  if (engine::Button* button = adButton.Get()) button->interactable = true;
  ShowCoins();
  // The callback holds a plain this, so OnDisable has to remove it again.
  EventManager<DataEvent>::AddListener(DataEvent::DataRefresh, this, [this](engine::Component*) { ShowCoins(); });
  if (engine::GameObject* claim = claimBtnObj.Get()) {
    // The plain claim stays hidden for kClaimDelaySeconds of real time, while the video button can
    // be used from the start.
    claim->SetActive(false);
    StartRoutine([](engine::Weak<engine::GameObject> button) -> engine::Routine {
      co_await engine::WaitRealtime(kClaimDelaySeconds);
      if (engine::GameObject* b = button.Get()) b->SetActive(true);
    }(claimBtnObj));
  }
}

void RewardPanel::OnDisable() { EventManager<DataEvent>::RemoveCallback(DataEvent::DataRefresh, this); }

void RewardPanel::ShowCoins() {
  if (engine::Text* text = coinTxt.Get()) text->SetText(std::to_string(SaveData::Instance().coin));
}

// The amounts in the tips and in the "+210" labels are fixed text: a change to kClaimCoins or
// kVideoCoins must be made there too.
void RewardPanel::onClaim() { Take(kClaimCoins, "Get 70 coins!"); }

void RewardPanel::onVideoBtn() {
  if (taken_) return;
  if (AudioManager* audio = AudioManager::Instance) audio->PlaySound("menuClick", true, false);
  RestButton(*this, adButton);
  const std::uint32_t request = ++adRequest_;
  engine::Weak<RewardPanel> self(this);
  AdController::Instance().ShowRewardAd(
      [self, request](bool success, AdType) {
        RewardPanel* panel = self.Get();
        // A failed ad changes nothing, so the plain claim can still be taken. An ad that succeeds
        // after a claim leaves the labels alone as well.
        if (!success || !panel || request != panel->adRequest_ || panel->taken_) return;
        if (engine::Text* text = panel->rewardTxt.Get()) text->SetText("+210");
        if (engine::Button* button = panel->adButton.Get())
          if (engine::Transform* label = button->transform()->Find("txt"))
            if (auto* text = label->gameObject()->GetComponent<engine::Text>()) text->SetText("+210");
        panel->Take(kVideoCoins, "Get 210 coins!");
      },
      "UnlockSongVideo", "");
}

// One reward a showing: a second claim, or an ad's success after a claim, gives nothing.
void RewardPanel::Take(int coins, const char* tip) {
  if (taken_) return;
  taken_ = true;
  SaveData& save = SaveData::Instance();
  // The coins are added before DataRefresh is posted, because ShowCoins reads the balance from
  // SaveData when it is called.
  save.coin += coins;
  UIManager* manager = UIManager::Instance();
  if (manager) manager->ShowTip(tip, 1.5f, false);
  EventManager<DataEvent>::PostNotification(DataEvent::DataRefresh, this);
  // Stamped before the save, so the file gets the coins and the time of the reward together.
  save.rewardTime = NetworkTool::netTime.ToText();
  DataManager::SaveGameDataToJson();
  if (manager) manager->HidePanel(UIType::REWARD, true);
}

}  // namespace game
