#pragma once
// Reads of a shown panel's parts by their path under "UICanvas" ("RevivePanel/bg/btn/againbtn"); a
// missing part reads as false, empty or -1, so a test fails on the value rather than stopping.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game::test {

template <class T>
T* PanelPart(const std::string& path) {
  engine::GameObject* object = engine::GameObject::Find("UICanvas/" + path);
  return object ? object->GetComponent<T>() : nullptr;
}

inline bool ActiveAt(const std::string& path) {
  engine::GameObject* object = engine::GameObject::Find("UICanvas/" + path);
  return object && object->activeInHierarchy();
}

inline bool InteractableAt(const std::string& path) {
  const auto* button = PanelPart<engine::Button>(path);
  return button && button->interactable;
}

inline std::string TextAt(const std::string& path) {
  const auto* text = PanelPart<engine::Text>(path);
  return text ? std::string(text->text()) : std::string();
}

/// The text of the tip on screen.
inline std::string TipText() { return TextAt("TipPanel/bg/Text"); }

inline float AlphaAt(const std::string& path) {
  const auto* image = PanelPart<engine::Image>(path);
  return image ? image->color.a : -1;
}

}  // namespace game::test
