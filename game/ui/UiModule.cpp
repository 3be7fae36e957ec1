/*
 * Connects the panels to the engine and to lower layers that do not call them directly.
 * RegisterUiModule first registers the modules it builds on, then adds the reset functions and the
 * component factories from two tables, and last hands out function pointers through which other
 * code reaches the panels. The panel hooks look the manager up on every call, so they can be
 * installed before it exists; until then they do nothing or return false.
 */
#include "game/ui/UiModule.h"

#include <functional>
#include <utility>

#include "engine/assets/AssetsModule.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/ResetRegistry.h"
#include "engine/tween/TweenModule.h"
#include "engine/ui/UiModule.h"
#include "game/core/PanelRequests.h"
#include "game/flow/FlowModule.h"
#include "game/services/AdScreen.h"
#include "game/services/OurAdsManager.h"
#include "game/services/ServicesModule.h"
#include "game/ui/AdItem.h"
#include "game/ui/AdsPanel.h"
#include "game/ui/AppIcon.h"
#include "game/ui/BannerStrip.h"
#include "game/ui/CalibratePanel.h"
#include "game/ui/CheckNetPanel.h"
#include "game/ui/CoinShopPanel.h"
#include "game/ui/ConsentOverlay.h"
#include "game/ui/GameOverPanelUI.h"
#include "game/ui/HpShopPanel.h"
#include "game/ui/LoadPanel.h"
#include "game/ui/MainPanel.h"
#include "game/ui/MoreGamePanel.h"
#include "game/ui/NetworkAdOverlay.h"
#include "game/ui/OffNetPanel.h"
#include "game/ui/PausePanel.h"
#include "game/ui/ProtocolPanel.h"
#include "game/ui/RatePanel.h"
#include "game/ui/ResultSongScroll.h"
#include "game/ui/RevivePanel.h"
#include "game/ui/RewardPanel.h"
#include "game/ui/SettingPanel.h"
#include "game/ui/ShowPanel.h"
#include "game/ui/SkinItem.h"
#include "game/ui/SkinPanel.h"
#include "game/ui/SongItem.h"
#include "game/ui/SongScroll.h"
#include "game/ui/TipPanel.h"
#include "game/ui/UIBase.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIScroll.h"

namespace game {
namespace {
// Pairs a component's type name with the function that builds it; the registry is given both.
struct Factory {
  const char* type;
  engine::ComponentFactory factory;
};
// PanelFromPrefab suits a panel that has just the fields of UIBase, while a class with fields of
// its own needs its own FromPrefab. PlainFactory entries are given no field reader here. A new
// component type of this module has to be added to this table to be registered.
constexpr Factory kFactories[] = {
    {"UIBase", &UIBase::FromPrefab},
    {"TipPanel", &TipPanel::FromPrefab},
    {"RevivePanel", &UIBase::PanelFromPrefab<RevivePanel>},
    {"PausePanel", &UIBase::PanelFromPrefab<PausePanel>},
    {"RewardPanel", &UIBase::PanelFromPrefab<RewardPanel>},
    {"RatePanel", &RatePanel::FromPrefab},
    {"ProtocolPanel", &UIBase::PanelFromPrefab<ProtocolPanel>},
    {"CalibratePanel", &UIBase::PanelFromPrefab<CalibratePanel>},
    {"CheckNetPanel", &UIBase::PanelFromPrefab<CheckNetPanel>},
    {"CoinShopPanel", &UIBase::PanelFromPrefab<CoinShopPanel>},
    {"HpShopPanel", &UIBase::PanelFromPrefab<HpShopPanel>},
    {"MoreGamePanel", &UIBase::PanelFromPrefab<MoreGamePanel>},
    {"OffNetPanel", &UIBase::PanelFromPrefab<OffNetPanel>},
    {"SettingPanel", &UIBase::PanelFromPrefab<SettingPanel>},
    {"SkinPanel", &SkinPanel::FromPrefab},
    {"SkinItem", &engine::PlainFactory<SkinItem>},
    {"LoadPanel", &LoadPanel::FromPrefab},
    {"UIManager", &engine::PlainFactory<UIManager>},
    {"GameOverPanelUI", &GameOverPanelUI::FromPrefab},
    {"ShowPanel", &engine::PlainFactory<ShowPanel>},
    {"MainPanel", &MainPanel::FromPrefab},
    {"UIScroll", &UIScroll::FromPrefab},
    {"SongScroll", &SongScroll::FromPrefab},
    {"ResultSongScroll", &ResultSongScroll::FromPrefab},
    {"SongItem", &SongItem::FromPrefab},
    {"AppIcon", &AppIcon::FromPrefab},
    {"AdsPanel", &engine::PlainFactory<AdsPanel>},
    {"AdItem", &AdItem::FromPrefab},
};

// These classes keep state at class level, outside any component, so destroying their objects
// would not clear it.
constexpr engine::ResetRegistry::ResetFunction kResets[] = {&GameOverPanelUI::ResetClassState,
                                                            &RevivePanel::ResetClassState, &LoadPanel::ResetClassState,
                                                            &SongItem::ResetClassState};

// True only when a panel was really shown: a missing manager and a panel that failed to load both
// give false.
bool ShowPanelHook(UIType type, bool animation) {
  UIManager* manager = UIManager::Instance();
  return manager && manager->ShowPanel(type, animation) != nullptr;
}
void HidePanelHook(UIType type, bool animation) {
  if (UIManager* manager = UIManager::Instance()) manager->HidePanel(type, animation);
}
bool IsActiveHook(UIType type) {
  UIManager* manager = UIManager::Instance();
  return manager && manager->IsActive(type);
}
void ShowTipHook(std::string_view text, float seconds, bool isWait) {
  if (UIManager* manager = UIManager::Instance()) manager->ShowTip(text, seconds, isWait);
}
// Unlike the hooks above, this one asks for the panel with Create instead of just looking for it.
// Without a panel the result is false and the callback is dropped uncalled, so the caller has to
// go by the return value.
bool RefreshAdsPanelHook(OurAdType type, std::function<void(bool)> callback) {
  AdsPanel* panel = AdsPanel::Create();
  return panel && panel->RefreshPanel(type, std::move(callback));
}
bool AdsPanelShownHook() { return AdsPanel::Shown() != nullptr; }
// Receives the panel as a plain UIBase from the manager's back-key handling; null or a panel of
// another class is ignored.
void SetRateExitForm(UIBase* panel) {
  if (auto* rate = dynamic_cast<RatePanel*>(panel)) rate->SetIsExit(true);
}
}  // namespace

void RegisterUiModule() {
  static bool registered = false;
  // The flag is set before any work is done, so a repeated call, even one made from within the
  // registrations below, returns at once and nothing is registered twice.
  if (std::exchange(registered, true)) return;
  engine::RegisterAssetsModule();
  engine::RegisterTweenModule();
  // The engine:: prefix matters: in this namespace the bare name is this very function, and the
  // call would return at the guard above.
  engine::RegisterUiModule();
  RegisterServicesModule();
  RegisterFlowModule();
  for (engine::ResetRegistry::ResetFunction reset : kResets) engine::ResetRegistry::Add(reset);
  for (const Factory& f : kFactories) engine::ComponentRegistry::Register(f.type, f.factory);
  // The hooks are matched to their slots by position, so their order here has to follow the
  // receiving struct.
  PanelRequests::Install({&ShowPanelHook, &HidePanelHook, &IsActiveHook, &ShowTipHook});
  OurAdsManager::InstallPanel({&RefreshAdsPanelHook, &AdsPanelShownHook});
  AdScreen::Install({&NetworkAdOverlay::Open, &NetworkAdOverlay::Close, &ConsentOverlay::Open, &ConsentOverlay::Close,
                     &BannerStrip::Show, &BannerStrip::Hide});
  // The right side is the local function above, not the manager's pointer of the same name. It
  // lets the manager switch the rate panel's form without including RatePanel.
  UIManager::SetRateExitForm = &SetRateExitForm;
  LoadPanel::InstallSceneHooks();
}

}  // namespace game
