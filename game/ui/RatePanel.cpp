/*
 * Runs one panel in two forms that share the star logic. SetIsExit picks the form: it shows the
 * matching nodes and points starsBtn at that form's row, which SetStar and AnimateStars then work
 * on. A star touch records the rating in SaveData and ends in CloseClick. The handlers change the
 * save in memory; OnDisable, which every way of hiding passes through, writes it out and calls
 * ShowQueuePanel on UIManager.
 */
#include "game/ui/RatePanel.h"

#include <string>

#include "engine/assets/PrefabFields.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiTweens.h"
#include "game/content/DataManager.h"
#include "game/content/SaveData.h"
#include "game/core/EventManager.h"
#include "game/core/GameConfig.h"
#include "game/core/GameEvents.h"
#include "game/services/AudioManager.h"
#include "game/services/PlatformTool.h"
#include "game/services/UrlOpener.h"
#include "game/ui/PanelParts.h"
#include "game/ui/UIManager.h"

namespace game {

engine::Component* RatePanel::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  auto* panel = object.AddComponent<RatePanel>();
  if (!panel) return nullptr;
  ReadFields(*panel, fields);
  // Read apart from the other fields; SetStar swaps sprites only when exactly two arrived.
  fields.ReadSprites("starsSp", panel->starsSp);
  return panel;
}

void RatePanel::Awake() {
  UIBase::Awake();
  engine::Transform* root = transform();
  rateNode = FindPart(root, "bg/rateNode");
  adNode = FindPart(root, "bg/adNode");
  adExitNode = FindPart(root, "bg/adExitNode");
  closeBtn = FindPart(root, "bg/closeBtn");
  exitText = FindPart(root, "bg/exitText");
  notText = FindPart(root, "bg/notText");
  cancelObj = FindPart(root, "bg/cancelObj");
  // Both rows are wired once, whichever form shows later. Each handler keeps its own copy of i,
  // the star's number from 1 to 5.
  for (const char* row : {kPromptStars, kExitStars})
    for (int i = 1; i <= 5; ++i)
      OnClick(root, std::string(row) + "/Button" + std::to_string(i), [this, i] { StarTouch(i); });
  OnClick(root, "bg/closeBtn", [this] { CloseClick(); });
  OnClick(root, "bg/notText", [this] { NoNowClick(); });
  OnClick(root, "bg/adNode/quit/exitBtn", [this] { Exit(); });
}

void RatePanel::SetIsExit(bool value) {
  isExit = value;
  const bool rated = SaveData::Instance().isRate;
  SetShown(exitText.Get(), false);
  SetShown(notText.Get(), false);
  SetShown(cancelObj.Get(), false);
  // A fade left over from an earlier prompt would show notText at its end, even in the exit form.
  notTextFade_.Kill();
  if (value) {
    // The exit dialog's first row carries the quit button, so it shows rated or not; the
    // promotion rows take the place of the rating row once the player has rated.
    SetShown(closeBtn.Get(), true);
    SetShown(rateNode.Get(), false);
    SetShown(adExitNode.Get(), !rated);
    if (engine::GameObject* node = adNode.Get()) {
      node->SetActive(true);
      engine::Transform* t = node->transform();
      for (int i = 0; i < t->childCount(); ++i) t->GetChild(i)->gameObject()->SetActive(rated || i == 0);
    }
    UseStars(kExitStars);
  } else {
    SetShown(adNode.Get(), false);
    SetShown(closeBtn.Get(), false);
    // The postpone choice appears after three seconds.
    if (engine::GameObject* later = notText.Get())
      if (auto* group = later->GetComponent<engine::CanvasGroup>()) {
        group->alpha = 0;
        notTextFade_ = engine::TweenAlpha(group, 1, 3);
        // SetUpdate(true) counts the three seconds in real time, so a stopped game clock does not
        // hold the choice back.
        notTextFade_.SetUpdate(true).OnComplete([this] { SetShown(notText.Get(), true); });
      }
    // Stamped as soon as the prompt shows; CloseClick and NoNowClick stamp it again when it is
    // dismissed.
    SaveData::Instance().rateDate = DateTime::Now();
    SetShown(rateNode.Get(), true);
    SetShown(adExitNode.Get(), false);
    UseStars(kPromptStars);
  }
  // Once the player has rated, the exit form hides its star row and there is nothing to animate.
  if (!rated) AnimateStars();
}

// Child names count from 1 and the array from 0: index 0 holds "Button1". A missing child leaves
// an empty reference, which SetStar and AnimateStars skip.
void RatePanel::UseStars(const char* row) {
  for (int i = 0; i < 5; ++i)
    starsBtn[static_cast<std::size_t>(i)] =
        FindPart<engine::Image>(transform(), std::string(row) + "/Button" + std::to_string(i + 1));
}

void RatePanel::SetStar(int index, bool full) {
  engine::Image* star = starsBtn[static_cast<std::size_t>(index)].Get();
  if (star && starsSp.size() == 2) star->sprite = starsSp[full ? 1 : 0];
}

// Star i lights up at 0.6 + 0.1 i s with a little jump; all go dark together at about 1.38 s.
void RatePanel::AnimateStars() {
  for (int i = 0; i < 5; ++i) {
    // A sequence still running from an earlier call would fight the new one over scale and sprite.
    starTweens_[static_cast<std::size_t>(i)].Kill();
    engine::Image* star = starsBtn[static_cast<std::size_t>(i)].Get();
    if (!star) continue;
    engine::Transform* t = star->transform();
    t->localScale = {1, 1, 1};
    SetStar(i, false);
    // wait and hold add up to 1.2 s for each star, which makes them go dark together. Star 0 waits
    // 0.5, grows for 0.1 and holds 0.7; star 4 waits 0.9, grows for 0.1 and holds 0.3. Both reach
    // 1.3 s, then shrink for 0.08.
    const float wait = 0.5f + 0.1f * static_cast<float>(i);
    const float hold = 0.3f + 0.1f * static_cast<float>(4 - i);
    auto up = engine::TweenLocalScale(t, 1.2f, 0.1f);
    up.SetEase(engine::Ease::OutBack);
    engine::Sequence s = engine::Sequence::Create();
    s.AppendInterval(wait)
        .Append(up)
        .AppendCallback([this, i] { SetStar(i, true); })
        .AppendInterval(hold)
        .Append(engine::TweenLocalScale(t, 1.0f, 0.08f))
        .AppendCallback([this, i] { SetStar(i, false); })
        .SetUpdate(true);
    starTweens_[static_cast<std::size_t>(i)] = s;
  }
}

// The sequences are killed before the stars are painted, or their callbacks would overwrite the
// choice. A touch on star 3 lights indexes 0 to 2. Any count sets isRate, but only 5 opens the
// store page.
void RatePanel::StarTouch(int num) {
  if (AudioManager* audio = AudioManager::Instance) audio->PlaySound("menuClick");
  starNum = num;
  for (int i = 0; i < 5; ++i) {
    starTweens_[static_cast<std::size_t>(i)].Kill();
    SetStar(i, i < num);
  }
  if (starNum > 4) OpenReview();
  if (UIManager* manager = UIManager::Instance()) manager->ShowTip("Thank you!", 1.5f, false);
  SaveData::Instance().isRate = true;
  EventManager<DataEvent>::PostNotification(DataEvent::DataRefresh, this);
  CloseClick();
}

void RatePanel::RateUs() { PlatformTool::RateForUs(); }

void RatePanel::OpenReview() {
  // A failed open is only logged: StarTouch goes on to thank the player and close.
  const auto opened = UrlOpener::Open(PlatformTool::StoreLink(GameConfig::packName));
  if (!opened) engine::Log::Warning("requestFlowOperation:" + opened.error().Message());
}

void RatePanel::CloseClick() {
  // Backing out of the exit dialog is no answer to the prompt, so it leaves the date alone.
  if (!isExit) SaveData::Instance().rateDate = DateTime::Now();
  if (UIManager* manager = UIManager::Instance()) manager->HidePanel(UIType::RATE, true);
}

void RatePanel::NoNowClick() {
  SaveData::Instance().rateDate = DateTime::Now();
  if (UIManager* manager = UIManager::Instance()) manager->HidePanel(UIType::RATE, true);
}

void RatePanel::Exit() { engine::Engine::RequestQuit(); }

void RatePanel::OnDisable() {
  if (UIManager* manager = UIManager::Instance()) manager->ShowQueuePanel();
  // Persists isRate and rateDate, which the handlers above set only in memory.
  DataManager::SaveGameDataToJson();
}

}  // namespace game
