#pragma once
// Toggles of which at most one is on: turning one on turns the others off. Unless allowSwitchOff,
// the one that is on cannot be turned off by itself (a click on it keeps it on).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Weak.h"

namespace engine {

class Toggle;

class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;

  /// The first enabled member that is on, or nullptr.
  Toggle* ActiveToggle() const;
  bool AnyTogglesOn() const;
  /// Turns every member off (telling each), whatever allowSwitchOff says.
  void SetAllTogglesOff();

  ToggleGroup() = default;
  /// A copy has the setting, not the members.
  ToggleGroup(const ToggleGroup& other) : Component(other), allowSwitchOff(other.allowSwitchOff) {}

 private:
  friend class Toggle;
  void Add(Toggle* toggle);
  void Remove(Toggle* toggle);
  /// `on` was turned on: the other members go off.
  void TurnedOn(Toggle* on, bool notify);

  std::vector<Weak<Toggle>> members_;
};

}  // namespace engine
