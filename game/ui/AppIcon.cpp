#include "game/ui/AppIcon.h"

#include "engine/assets/PrefabFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "game/core/PanelRequests.h"

namespace game {

engine::Component* AppIcon::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  auto* icon = object.AddComponent<AppIcon>();
  if (!icon) return nullptr;
  fields.Read("nameText", icon->nameTextPath_);
  fields.Read("adImage", icon->adImagePath_);
  fields.Read("newIconImage", icon->newIconImagePath_);
  fields.Read("iconImage", icon->iconImagePath_);
  fields.Read("isDefault", icon->isDefault);
  fields.Read("isShowBanner", icon->isShowBanner);
  fields.Read("isInitData", icon->isInitData);
  fields.Read("isShowName", icon->isShowName);
  fields.Read("isShowGif", icon->isShowGif);
  fields.Read("isShowAD", icon->isShowAD);
  fields.Read("isShowNewIcon", icon->isShowNewIcon);
  fields.Read("isBanner", icon->isBanner);
  return icon;
}

void AppIcon::Awake() {
  auto find = [this](const std::string& path) -> engine::GameObject* {
    if (path.empty()) return nullptr;
    if (engine::Transform* found = transform()->Find(path)) return found->gameObject();
    engine::Log::Warning("AppIcon of " + gameObject()->name() + ": no object at \"" + path + "\"");
    return nullptr;
  };
  if (engine::GameObject* o = find(nameTextPath_)) nameText = o->GetComponent<engine::Text>();
  if (engine::GameObject* o = find(adImagePath_)) adImage = o->GetComponent<engine::Image>();
  if (engine::GameObject* o = find(newIconImagePath_)) newIconImage = o->GetComponent<engine::Image>();
  if (engine::GameObject* o = find(iconImagePath_)) iconImage = o->GetComponent<engine::Image>();
}

void AppIcon::Start() {
  if (auto* button = gameObject()->GetComponent<engine::Button>()) button->onClick.AddListener([this] { LinkToAppStore(); });
  if (engine::Text* text = nameText.Get()) text->gameObject()->SetActive(isShowName);
  if (engine::Image* ad = adImage.Get()) ad->gameObject()->SetActive(isShowAD);
  // No app is new while there is no promotion list.
  if (engine::Image* badge = newIconImage.Get()) badge->gameObject()->SetActive(false);
}

void AppIcon::init(int appIndex) {
  index = appIndex;
  if (engine::Transform* parent = transform()->parent())
    if (engine::Transform* info = parent->Find("infoMask/Info")) {
      engine::Tween::KillTweensOf(info);
      info->localPosition.x = 0;
    }
  StopAllRoutines();
  RereshData();
}

void AppIcon::RereshData() {
  // The promotion list comes with the promotion service; until then there is no app at any index
  // and the cell shows its "more games" layout.
}

void AppIcon::LinkToAppStore() { PanelRequests::ShowPanel(UIType::MOREGAME, true); }

}  // namespace game
