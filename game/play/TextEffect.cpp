/*
 * Turns the three note judgement events into a grade pop-up, picking its picture by grade and
 * current combo. Awake finds the pop-up and registers the listeners, and each of them goes through
 * Show, which restarts the pop-up object and sets its picture.
 */
#include "game/play/TextEffect.h"

#include "engine/assets/PrefabFields.h"
#include "engine/core/Log.h"
#include "game/core/EventManager.h"
#include "game/core/GameConfig.h"
#include "game/play/GameDataUI.h"
#include "game/play/GradeEffect.h"

namespace game {

void TextEffect::Awake() {
  // An object already assigned to GradeObj wins over the path.
  if (!GradeObj && !gradePath.empty())
    if (engine::Transform* popup = transform()->Find(gradePath)) GradeObj = popup->gameObject();
  if (!GradeObj) engine::Log::Warning(gameObject()->name() + ": no grade pop-up at \"" + gradePath + "\"");

  using NoteBus = EventManager<GameSceneEvent, NoteObj*>;
  const engine::Weak<engine::Component> self(this);
  // The combo is read when the event arrives, not when the listener is added.
  NoteBus::AddListener(GameSceneEvent::NotePerfect, self,
                       [this](engine::Component*, NoteObj* const&) { Show(GradeEffect::Perfect, GameDataUI::Combo_num); });
  NoteBus::AddListener(GameSceneEvent::NoteCool, self,
                       [this](engine::Component*, NoteObj* const&) { Show(GradeEffect::Good, GameDataUI::Combo_num); });
  NoteBus::AddListener(GameSceneEvent::NoteMiss, self,
                       [this](engine::Component*, NoteObj* const&) { Show(GradeEffect::Miss, GameDataUI::Combo_num); });
}

void TextEffect::Show(int grade, int combo) {
  engine::GameObject* popup = GradeObj.Get();
  // The grade indexes the picture arrays below, so values outside 0 to 2 stop here.
  if (!popup || grade < 0 || grade > 2) return;
  auto* effect = popup->GetComponent<GradeEffect>();
  if (!effect) return;
  if (popup->activeSelf()) popup->SetActive(false);  // restart the pop-up's animation
  const auto index = static_cast<std::size_t>(grade);
  // A combo equal to the threshold already counts as yellow.
  const bool yellow = grade != GradeEffect::Miss && combo >= GameConfig::YellowImg;
  popup->SetActive(true);  // wakes the effect the first time, so its pictures are loaded
  if (engine::Image* image = effect->blackScreen.Get()) {
    image->sprite = yellow ? effect->YellowImg[index] : effect->WhileImg[index];
  }
  // The burst comes after activation and the picture change, so it plays on a pop-up that is
  // already awake.
  if (yellow) effect->Burst();
}

engine::Component* TextEffect::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  auto* c = object.AddComponent<TextEffect>();
  if (!c) return nullptr;
  fields.Read("grade", c->gradePath);
  return c;
}

}  // namespace game
