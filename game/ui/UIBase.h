#pragma once
// The base of every panel: the show and hide animations, pause and resume of its touches, and the
// fields the panel manager reads (back-key behaviour). A component on the panel's root object.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Weak.h"
#include "engine/ui/CanvasGroup.h"
#include "game/core/UIType.h"

namespace engine {
class PrefabFields;
class SpriteRenderer;
}  // namespace engine

namespace game {

class UIBase : public engine::Component {
 public:
  /// The dialog body, scaled by the animations; may be absent.
  engine::Weak<engine::GameObject> bgform;
  /// Opacity, touch blocking and interactivity of the whole panel; may be absent.
  engine::Weak<engine::CanvasGroup> canvasGroup;
  /// Sprites drawn outside the UI, whose colour follows the panel's fade; may be empty.
  std::vector<engine::Weak<engine::SpriteRenderer>> objs3D;
  /// Written by the panel manager when the panel is loaded.
  UIType PanelType = UIType::SETTING;
  /// The panel goes on the back stack when shown, and the back key may close it.
  bool canBackKey = false;
  /// While set, the back key leaves the panel alone.
  bool isBusy = false;

  /// Activates the panel on top of the others, refreshes it, plays "popIn" and animates it in.
  virtual void OnShow(bool animation);
  /// Plays "popOut" and animates the panel out; it is deactivated at the end.
  virtual void OnHide(bool animation);
  /// The panel stops taking touches and reacting; nothing without a canvas group.
  virtual void OnPause();
  /// Undoes OnPause.
  virtual void OnResume();
  /// Per-showing set-up, called by OnShow each time after the panel is activated.
  virtual void RefreshUI() {}
  /// Called by the manager when the back key closes this panel, before it is hidden.
  virtual void AndroidKeyBack() {}
  /// Generic set-up hook.
  virtual void init(void* /*param*/) {}
  /// The panel is active and no show or hide animation of it is running.
  bool fullyShown() const;

  /// Factory of a plain panel: reads the fields below (ReadFields).
  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);
  /// Factory of a panel class that has no prefab fields of its own.
  template <class Panel>
  static engine::Component* PanelFromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
    auto* panel = object.AddComponent<Panel>();
    if (panel) ReadFields(*panel, fields);
    return panel;
  }

 protected:
  /// Reads "bgform" (a child path), "canvasGroup" (a child path; the panel's own group when not
  /// given), "objs3D" (child paths), "canBackKey" and "isBusy"; the paths are found in Awake.
  static void ReadFields(UIBase& panel, engine::PrefabFields& fields);
  void Awake() override;

 private:
  bool SoundsOff() const;
  void StopAnimations();
  void Deactivate();

  std::string bgformPath_, canvasGroupPath_;
  std::vector<std::string> objs3DPaths_;
};

}  // namespace game
