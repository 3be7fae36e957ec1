#pragma once
// The panel manager: owns the UI canvas, loads each panel by its UIType on first showing and keeps
// it for the run, shows and hides panels, and closes the top panel of the back stack on the back key
// (Escape). A component on the canvas object "UICanvas", one per run.
#include <functional>
#include <map>
#include <queue>
#include <vector>
#include <string_view>

#include "engine/core/Weak.h"
#include "engine/ui/Canvas.h"
#include "game/core/Singleton.h"
#include "game/core/UIType.h"
#include "game/ui/UIBase.h"

namespace game {

class UIManager : public Singleton<UIManager> {
 public:
  /// The manager; read before the canvas object set it, it is looked up on the object "UICanvas".
  static UIManager* Instance();
  /// Makes the canvas object "UICanvas" (kept across scene loads) with its canvas and manager, or
  /// returns the manager that exists.
  static UIManager* Create();

  /// Loads the panel if needed, shows it above the others, runs OnShow and then `action` with it.
  /// Null (error line) when its template cannot be loaded.
  UIBase* ShowPanel(UIType type, bool aimation, const std::function<void(UIBase*)>& action = nullptr);
  /// Hides a shown panel; a panel on the back stack leaves it when it is the top.
  void HidePanel(UIType type, bool aimation);
  /// Hides every shown panel.
  void HideAllPanel(bool aimation);
  /// The panel is loaded and its object active.
  bool IsActive(UIType panel) const;
  /// Active children of the canvas.
  int ActiveCount() const;
  /// Shows the tip with `str` for `time` seconds; `isWait` also blocks touches behind it.
  void ShowTip(std::string_view str, float time, bool isWait);
  void PausePanel(UIType panel);
  void ResumePanel(UIType panel);
  /// Destroys a loaded panel and forgets it (the back stack keeps its entries).
  void DestroyPanel(UIType panel);
  void PushQueue(UIType uIType) { panelQueue.push(uIType); }
  void clearQueue() { panelQueue = {}; }
  void ShowQueuePanel() {}
  bool IsAlwaysPanel(UIType /*panel*/) const { return false; }
  bool IsCloseByBack(const UIBase* panel) const { return panel && panel->canBackKey; }
  const std::map<UIType, engine::Weak<UIBase>>& PanelDict() const { return panelDict; }
  /// The back stack, top last.
  const std::vector<engine::Weak<UIBase>>& PanelStack() const { return panelStack; }

  /// Puts the rate panel in its exit form; the rate panel installs it. The back key on the bare main
  /// menu shows the rate panel and calls it.
  static inline void (*SetRateExitForm)(UIBase* rate) = nullptr;
  /// The canvas order of "UICanvas": above the game scene's canvases, below the frame-rate overlay.
  static constexpr int kSortingOrder = 100;
  /// The key that works as the phone's back key.
  static constexpr std::string_view kBackKey = "Escape";

 protected:
  void Awake() override;
  void Update() override;

 private:
  void BackKey();

  std::map<UIType, engine::Weak<UIBase>> panelDict;
  std::vector<engine::Weak<UIBase>> panelStack;
  std::queue<UIType> panelQueue;
  engine::Weak<engine::Canvas> uiCanvas;
};

}  // namespace game
