/*
 * Shows a message and counts its time down in Update until the tip hides itself. UIBase::OnShow
 * calls RefreshUI, which restarts the countdown's flag and drops the touch blocking, so
 * showTouchBg has an effect only when called after the tip is shown. RefreshUI leaves the
 * remaining time alone; SetText sets it.
 */
#include "game/ui/TipPanel.h"

#include "engine/assets/PrefabFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/ui/UIManager.h"

namespace game {

engine::Component* TipPanel::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  auto* tip = object.AddComponent<TipPanel>();
  if (!tip) return nullptr;
  ReadFields(*tip, fields);
  fields.Read("tipText", tip->tipTextPath_);
  fields.Read("touchbg", tip->touchbgPath_);
  return tip;
}

void TipPanel::Awake() {
  UIBase::Awake();
  if (!tipTextPath_.empty())
    if (engine::Transform* found = transform()->Find(tipTextPath_)) tipText = found->gameObject()->GetComponent<engine::Text>();
  if (!touchbgPath_.empty())
    if (engine::Transform* found = transform()->Find(touchbgPath_)) touchbg = found->gameObject();
}

void TipPanel::RefreshUI() {
  isHide = false;
  // OnShow has just turned blocking on; this turns it off again, so a plain tip lets touches
  // through.
  if (engine::CanvasGroup* group = canvasGroup.Get()) group->blocksRaycasts = false;
  if (engine::GameObject* bg = touchbg.Get()) bg->SetActive(false);
}

void TipPanel::SetText(std::string_view contentStr, float time) {
  timeHide = time;
  if (engine::Text* text = tipText.Get(); text && bgform) text->SetText(contentStr);
}

void TipPanel::showTouchBg() {
  if (engine::CanvasGroup* group = canvasGroup.Get()) group->blocksRaycasts = true;
  if (engine::GameObject* bg = touchbg.Get()) bg->SetActive(true);
}

void TipPanel::Hide() {
  // Set before the panel starts to leave, so Update stops counting and does not ask for the hide
  // again on later frames.
  isHide = true;
  if (UIManager* manager = UIManager::Instance()) manager->HidePanel(UIType::TIP, true);
}

void TipPanel::Update() {
  if (isHide) return;
  timeHide -= engine::Time::deltaTime();
  if (timeHide <= 0) Hide();
}

}  // namespace game
