#pragma once
// An on-off switch: a click flips it, its checkmark graphic is drawn while it is on, and
// onValueChanged tells each new state. In a ToggleGroup, turning one on turns the others off.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Weak.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class ToggleGroup;

class Toggle : public Component, public PointerClickHandler {
 public:
  bool interactable = true;
  /// A path from this object to the checkmark ("Background/Checkmark"); when given it is looked up
  /// in Awake and wins over SetGraphic.
  std::string graphicPath;
  /// Joins the nearest ToggleGroup on this object or above it when it wakes.
  bool joinParentGroup = false;
  /// Called with the new state after every change, but not for SetIsOnWithoutNotify.
  UiValueEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  /// In a group that does not allow all off, the toggle that is on stays on.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  /// The checkmark, enabled while on; may be missing.
  Graphic* graphic() const { return graphic_.Get(); }
  void SetGraphic(Graphic* graphic);
  ToggleGroup* group() const { return group_.Get(); }
  /// Leaves the old group and joins `group` (nullptr: none).
  void SetGroup(ToggleGroup* group);

  /// interactable, and the canvas groups above allow interaction.
  bool IsInteractable() const;
  void OnPointerClick(const PointerEvent& event) override;

  Toggle() = default;
  /// A copy has the settings and the state, not the group or the listeners.
  Toggle(const Toggle& other);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void Show() const;

  bool isOn_ = false;
  Weak<Graphic> graphic_;
  Weak<ToggleGroup> group_;
};

}  // namespace engine
