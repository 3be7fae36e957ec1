#pragma once
// What panels look up under their root in Awake (objects, components and buttons by child path; a
// missing part is a warning naming the panel and the path, and comes back null) and how a dialog
// closes.
#include <functional>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Weak.h"
#include "engine/ui/Button.h"
#include "game/core/UIType.h"

namespace game {

/// The object at `path` under `root`, or null (warning).
engine::GameObject* FindPart(engine::Transform* root, std::string_view path);

/// The component T of the object at `path` under `root`, or null (warning).
template <class T>
T* FindPart(engine::Transform* root, std::string_view path) {
  engine::GameObject* object = FindPart(root, path);
  return object ? object->GetComponent<T>() : nullptr;
}

/// Calls `click` when the button at `path` is clicked; false (warning) when there is no button.
bool OnClick(engine::Transform* root, std::string_view path, std::function<void()> click);

/// Where a dialog's close button stands.
inline constexpr std::string_view kCloseButtonPath = "bg/closeBtn";

/// Plays "menuCancel" and hides the panel, animated.
void ClosePanel(UIType type);

/// How long an ad button rests after a press: an ad may never answer, so the button comes back by itself.
inline constexpr float kAdButtonRestSeconds = 2;

/// Makes `button` unusable for `seconds` of unscaled time, on a routine of `owner` (nothing when
/// the button is gone).
void RestButton(engine::Component& owner, engine::Weak<engine::Button> button, float seconds = kAdButtonRestSeconds);

/// Activates or deactivates an object that may be missing.
inline void SetShown(engine::GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

}  // namespace game
