#pragma once
// A clickable control: a press and release on it (or on a child without a click handler of its
// own) calls onClick, unless it or a canvas group above it is not interactable.
#include "engine/core/Component.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Button : public Component, public PointerClickHandler {
 public:
  bool interactable = true;
  /// Listeners are not copied with the button.
  UiEvent onClick;

  /// interactable, and the canvas groups above allow interaction.
  bool IsInteractable() const;
  void OnPointerClick(const PointerEvent& event) override;

  Button() = default;
  Button(const Button& other) : Component(other), PointerClickHandler(), interactable(other.interactable) {}
};

}  // namespace engine
