#include "game/ui/UiModule.h"

#include <utility>

#include "engine/assets/AssetsModule.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/tween/TweenModule.h"
#include "engine/ui/UiModule.h"
#include "game/core/PanelRequests.h"
#include "game/services/ServicesModule.h"
#include "game/ui/TipPanel.h"
#include "game/ui/UIBase.h"
#include "game/ui/UIManager.h"

namespace game {
namespace {
struct Factory {
  const char* type;
  engine::ComponentFactory factory;
};
constexpr Factory kFactories[] = {
    {"UIBase", &UIBase::FromPrefab},
    {"TipPanel", &TipPanel::FromPrefab},
    {"UIManager", &engine::PlainFactory<UIManager>},
};

bool ShowPanel(UIType type, bool animation) {
  UIManager* manager = UIManager::Instance();
  return manager && manager->ShowPanel(type, animation) != nullptr;
}
void HidePanel(UIType type, bool animation) {
  if (UIManager* manager = UIManager::Instance()) manager->HidePanel(type, animation);
}
bool IsActive(UIType type) {
  UIManager* manager = UIManager::Instance();
  return manager && manager->IsActive(type);
}
void ShowTip(std::string_view text, float seconds, bool isWait) {
  if (UIManager* manager = UIManager::Instance()) manager->ShowTip(text, seconds, isWait);
}
}  // namespace

void RegisterUiModule() {
  static bool registered = false;
  if (std::exchange(registered, true)) return;
  engine::RegisterAssetsModule();
  engine::RegisterTweenModule();
  engine::RegisterUiModule();
  RegisterServicesModule();
  for (const Factory& f : kFactories) engine::ComponentRegistry::Register(f.type, f.factory);
  PanelRequests::Install({&ShowPanel, &HidePanel, &IsActive, &ShowTip});
}

}  // namespace game
