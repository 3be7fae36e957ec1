/*
 * Holds an on-off state, shows it by enabling a graphic and keeps it in step with a group. Clicks
 * and setters meet in Set, which asks the group whether the change may happen, stores it, then has
 * the group turn the others off. Membership follows the enabled state: OnEnable adds the toggle
 * and OnDisable removes it, while group_ remembers the group between them.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ToggleGroup.h"

namespace engine {

Toggle::Toggle(const Toggle& other)
    : Component(other),
      PointerClickHandler(),
      interactable(other.interactable),
      graphicPath(other.graphicPath),
      joinParentGroup(other.joinParentGroup),
      isOn_(other.isOn_),
      graphic_(other.graphic_) {}

void Toggle::Awake() {
  if (!graphicPath.empty()) {
    const Transform* t = transform()->Find(graphicPath);
    graphic_ = t != nullptr ? t->gameObject()->GetComponent<Graphic>() : nullptr;
    if (!graphic_)
      Log::Warning("Toggle on " + gameObject()->name() + ": no graphic at \"" + graphicPath + "\"");
  }
  if (joinParentGroup && !group_) {
    // Starts at this object and stops at the first group found, so the nearest wins.
    for (const Transform* t = transform(); t != nullptr; t = t->parent())
      if (auto* found = t->gameObject()->GetComponent<ToggleGroup>()) {
        group_ = found;
        break;
      }
  }
  Show();
}

void Toggle::OnEnable() {
  ToggleGroup* g = group_.Get();
  if (g == nullptr) return;
  g->Add(this);
  // Enabling a toggle that is on turns off the others without calling their listeners.
  if (isOn_) g->TurnedOn(this, false);
}

void Toggle::OnDisable() {
  if (ToggleGroup* g = group_.Get()) g->Remove(this);
}

void Toggle::OnDestroy() { OnDisable(); }

void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = group_.Get()) old->Remove(this);
  group_ = group;
  // A disabled toggle only remembers the group; OnEnable joins it later.
  if (group != nullptr && isActiveAndEnabled()) {
    group->Add(this);
    if (isOn_) group->TurnedOn(this, true);
  }
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
  ToggleGroup* g = group_.Get();
  const bool grouped = g != nullptr && g->isActiveAndEnabled() && isActiveAndEnabled();
  // Turning on back to true makes the next test return, so nothing is redrawn or told.
  if (grouped && !on && isOn_ && !g->allowSwitchOff && g->ActiveToggle() == this) on = true;  // the one on stays
  if (on == isOn_) return;
  isOn_ = on;
  Show();
  // The others go off, and tell it, before this toggle's own listeners run; isOn_ is already set
  // by then.
  if (grouped && on) g->TurnedOn(this, notify);
  if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::SetGraphic(Graphic* graphic) {
  graphic_ = graphic;
  Show();
}

void Toggle::Show() const {
  if (Graphic* g = graphic_.Get()) g->SetEnabled(isOn_);
}

bool Toggle::IsInteractable() const { return interactable && CanvasGroup::AllowsInteraction(gameObject()); }

void Toggle::OnPointerClick(const PointerEvent& /*event*/) {
  if (IsInteractable()) SetIsOn(!isOn_);
}

}  // namespace engine
