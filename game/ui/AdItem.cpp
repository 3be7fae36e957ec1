/*
 * Fills a card from the app that its AppIcon currently holds and passes taps on to that icon.
 * FromPrefab stores only paths; Awake turns them into components, which Start and later refreshes
 * then use. The icon owns the choice of app, so the card keeps no copy of it.
 */
#include "game/ui/AdItem.h"

#include "engine/assets/PrefabFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"

namespace game {

engine::Component* AdItem::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  auto* item = object.AddComponent<AdItem>();
  if (!item) return nullptr;
  fields.Read("nameText", item->nameTextPath_);
  fields.Read("descripText", item->descripTextPath_);
  fields.Read("appIcon", item->appIconPath_);
  return item;
}

void AdItem::Awake() {
  auto find = [this](const std::string& path) -> engine::GameObject* {
    // An empty path means the card itself. That suits the icon, which may sit on the card or below
    // it, while the two text lookups reject it with their own test.
    if (path.empty()) return gameObject();
    if (engine::Transform* found = transform()->Find(path)) return found->gameObject();
    engine::Log::Warning("AdItem of " + gameObject()->name() + ": no object at \"" + path + "\"");
    return nullptr;
  };
  if (engine::GameObject* o = find(nameTextPath_); o && !nameTextPath_.empty()) nameText = o->GetComponent<engine::Text>();
  if (engine::GameObject* o = find(descripTextPath_); o && !descripTextPath_.empty()) descripText = o->GetComponent<engine::Text>();
  if (engine::GameObject* o = find(appIconPath_)) appIcon = o->GetComponentInChildren<AppIcon>(true);
}

void AdItem::Start() {
  if (auto* button = gameObject()->GetComponent<engine::Button>()) button->onClick.AddListener([this] { LinkToAppStore(); });
  ShowTexts();
}

void AdItem::RereshData() {
  // The icon goes first, because ShowTexts reads the app it holds afterwards.
  if (AppIcon* icon = appIcon.Get()) icon->RereshData();
  ShowTexts();
}

void AdItem::ShowTexts() {
  AppIcon* icon = appIcon.Get();
  const AppData* app = icon ? icon->curApp() : nullptr;
  // With no icon or no current app, the texts keep what they last showed.
  if (!app) return;
  if (engine::Text* name = nameText.Get()) name->SetText(app->name);
  if (engine::Text* about = descripText.Get()) about->SetText(app->description);
}

void AdItem::LinkToAppStore() {
  if (AppIcon* icon = appIcon.Get()) icon->LinkToAppStore();
}

}  // namespace game
