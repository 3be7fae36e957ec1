/*
 * Keeps weak references to the enabled toggles of a group and switches off the rest when one turns
 * on. Toggle calls Add, Remove and TurnedOn itself.
 */
#include "engine/ui/ToggleGroup.h"

#include <algorithm>

#include "engine/ui/Toggle.h"

namespace engine {

void ToggleGroup::Add(Toggle* toggle) {
  if (std::find(members_.begin(), members_.end(), Weak<Toggle>(toggle)) == members_.end()) members_.push_back(toggle);
}

void ToggleGroup::Remove(Toggle* toggle) {
  // Also drops members that no longer exist.
  std::erase_if(members_, [toggle](const Weak<Toggle>& m) { return !m || m.Get() == toggle; });
}

Toggle* ToggleGroup::ActiveToggle() const {
  for (const Weak<Toggle>& m : members_)
    if (Toggle* t = m.Get(); t != nullptr && t->isActiveAndEnabled() && t->isOn()) return t;
  return nullptr;
}

bool ToggleGroup::AnyTogglesOn() const { return ActiveToggle() != nullptr; }

void ToggleGroup::SetAllTogglesOff() {
  const bool allowed = allowSwitchOff;
  // Toggle::Set would otherwise keep the active toggle on; the setting is put back after the loop.
  allowSwitchOff = true;
  for (std::size_t i = 0; i < members_.size(); ++i)  // a listener may change the members
    if (Toggle* t = members_[i].Get()) t->Set(false, true);
  allowSwitchOff = allowed;
}

void ToggleGroup::TurnedOn(Toggle* on, bool notify) {
  for (std::size_t i = 0; i < members_.size(); ++i) {
    Toggle* t = members_[i].Get();
    if (t == nullptr || t == on || !t->isOn()) continue;
    // Written directly, since Set could refuse to turn off a toggle that ActiveToggle still finds
    // first.
    t->isOn_ = false;
    t->Show();
    if (notify) t->onValueChanged.Invoke(false);
  }
}

}  // namespace engine
