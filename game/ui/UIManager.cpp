/*
 * Loads panels under one canvas that outlives scene changes, and decides which of them the back
 * key closes. ShowPanel reuses the panel held in panelDict or instantiates its prefab, so a later
 * showing normally gets the same object. Panels with canBackKey are also pushed on panelStack,
 * whose last entry HidePanel may pop and BackKey acts on. Both containers hold weak handles, so
 * each lookup has to allow for a panel destroyed in the meantime.
 */
#include "game/ui/UIManager.h"

#include <memory>
#include <string>

#include "engine/assets/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/platform/Input.h"
#include "engine/platform/Settings.h"
#include "game/ui/AdsPanel.h"
#include "game/ui/ShowFPS.h"
#include "game/ui/TipPanel.h"

namespace game {
namespace {
constexpr std::string_view kCanvasName = "UICanvas";
}  // namespace

// The cached pointer counts only while its component is alive. Otherwise the canvas is looked up
// by name, which gives null when there is no such object or it carries no manager.
UIManager* UIManager::Instance() {
  if (_instance && _instance->IsAlive()) return _instance;
  if (engine::GameObject* canvas = engine::GameObject::Find(kCanvasName)) return canvas->GetComponent<UIManager>();
  return nullptr;
}

UIManager* UIManager::Create() {
  if (UIManager* manager = Instance()) return manager;
  engine::GameObject* object = engine::GameObject::Create(std::string(kCanvasName));
  engine::Object::DontDestroyOnLoad(object);
  // The panels draw over the game scene's canvas (its HUD and sights) and take touches before it.
  if (auto* canvas = object->AddComponent<engine::Canvas>()) canvas->sortingOrder = kSortingOrder;
  // Added after the canvas, so that Awake finds that canvas instead of adding a second one.
  UIManager* manager = object->AddComponent<UIManager>();
  if (engine::Settings::GetBool("show_fps")) ShowFPS::Create();
  return manager;
}

void UIManager::Awake() {
  // A component that cannot claim the instance stops here and leaves uiCanvas unset.
  if (!ClaimInstance()) return;
  uiCanvas = gameObject()->GetComponent<engine::Canvas>();
  if (!uiCanvas) uiCanvas = gameObject()->AddComponent<engine::Canvas>();
}

UIBase* UIManager::ShowPanel(UIType type, bool aimation, const std::function<void(UIBase*)>& action) {
  UIBase* panel = nullptr;
  // The handle of a destroyed panel gives null here, so the panel is loaded again and its entry
  // replaced.
  if (auto found = panelDict.find(type); found != panelDict.end()) panel = found->second.Get();
  if (!panel) {
    const std::string path = PanelPath(type);
    if (path.empty()) {
      engine::Log::Error("ShowPanel: no panel " + std::to_string(static_cast<int>(type)));
      return nullptr;
    }
    const std::shared_ptr<engine::Prefab> prefab = engine::Prefab::Load(path);
    engine::GameObject* object = prefab ? prefab->Instantiate(transform()) : nullptr;
    panel = object ? object->GetComponent<UIBase>() : nullptr;
    if (!panel) {
      engine::Log::Error("ShowPanel " + std::string(UITypeName(type)) + ": no panel at \"" + path + "\"");
      // The new object is already a child of the canvas, so without a UIBase it has to be
      // destroyed, or it would linger there.
      if (object) engine::Object::Destroy(object);
      return nullptr;
    }
    // Found by its asset name under the canvas ("UICanvas/MainPanel/...").
    object->SetName(std::string(UIName(type)));
    // HidePanel compares this field with the type it is given, so it is set before the panel can
    // reach the stack.
    panel->PanelType = type;
    panelDict[type] = panel;
  }
  if (panel->canBackKey) panelStack.emplace_back(panel);
  panel->gameObject()->SetActive(true);
  panel->transform()->SetAsLastSibling();
  panel->OnShow(aimation);
  // Runs after OnShow, so what the action sets is not overwritten by this showing's RefreshUI.
  if (action) action(panel);
  return panel;
}

void UIManager::HidePanel(UIType type, bool aimation) {
  const auto found = panelDict.find(type);
  UIBase* panel = found != panelDict.end() ? found->second.Get() : nullptr;
  if (!panel || !panel->gameObject()->activeSelf()) return;
  if (!panel->canBackKey) return panel->OnHide(aimation);
  engine::Log::Info("HidePanel" + std::string(UITypeName(type)));
  panel->OnHide(aimation);
  if (panelStack.empty()) return;
  UIBase* top = panelStack.back().Get();
  // Only the top entry is popped, and the panel under it then resumes. With two panels stacked,
  // hiding the upper one resumes the lower, while hiding the lower one leaves the stack as it is.
  if (!top || top->PanelType != type) return;
  panelStack.pop_back();
  if (panelStack.empty()) return;
  if (UIBase* below = panelStack.back().Get()) below->OnResume();
}

void UIManager::HideAllPanel(bool aimation) {
  // Goes in UIType order, not stack order. HidePanel itself neither adds to nor erases from
  // panelDict, which the loop relies on; an OnHide that called DestroyPanel for its own type would
  // break it.
  for (const auto& [type, handle] : panelDict) {
    UIBase* panel = handle.Get();
    if (!panel) continue;
    engine::Log::Info("HideAllPanel: " + panel->gameObject()->name());
    if (panel->gameObject()->activeSelf()) HidePanel(type, aimation);
  }
}

// An animated hide deactivates the panel at its end, so this stays true while that animation runs.
bool UIManager::IsActive(UIType panel) const {
  const auto found = panelDict.find(panel);
  const UIBase* loaded = found != panelDict.end() ? found->second.Get() : nullptr;
  return loaded && loaded->gameObject()->activeSelf();
}

int UIManager::ActiveCount() const {
  int count = 0;
  const engine::Transform* canvas = transform();
  for (int i = 0; i < canvas->childCount(); ++i)
    if (canvas->GetChild(i)->gameObject()->activeSelf()) ++count;
  return count;
}

void UIManager::ShowTip(std::string_view str, float time, bool isWait) {
  // The cast gives null both for a failed load and for a panel of another class.
  auto* tip = dynamic_cast<TipPanel*>(ShowPanel(UIType::TIP, true));
  if (!tip) return;
  tip->SetText(str, time);
  if (isWait) tip->showTouchBg();
}

void UIManager::PausePanel(UIType panel) {
  if (auto found = panelDict.find(panel); found != panelDict.end())
    if (UIBase* loaded = found->second.Get()) loaded->OnPause();
}

void UIManager::ResumePanel(UIType panel) {
  if (auto found = panelDict.find(panel); found != panelDict.end())
    if (UIBase* loaded = found->second.Get()) loaded->OnResume();
}

void UIManager::DestroyPanel(UIType panel) {
  const auto found = panelDict.find(panel);
  if (found == panelDict.end()) return;
  if (UIBase* loaded = found->second.Get()) engine::Object::Destroy(loaded->gameObject());
  panelDict.erase(found);
}

void UIManager::Update() {
  // An ad over the panels takes the back key itself.
  if (engine::Input::GetKeyDown(kBackKey) && !AdsPanel::Shown()) BackKey();
}

void UIManager::BackKey() {
  if (panelStack.empty()) {
    // The main menu must be the canvas's sole active child, so any other active object there keeps
    // the rate panel from opening.
    if (ActiveCount() == 1 && IsActive(UIType::MAIN)) {
      ShowPanel(UIType::RATE, true, [](UIBase* rate) {
        if (SetRateExitForm) SetRateExitForm(rate);
      });
    }
    return;
  }
  UIBase* top = panelStack.back().Get();
  if (!top || top->isBusy || !top->canBackKey) return;
  if (top->gameObject()->activeSelf()) top->AndroidKeyBack();
  HidePanel(top->PanelType, true);
}

}  // namespace game
