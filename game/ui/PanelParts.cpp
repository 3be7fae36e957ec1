/*
 * Shared helpers for panels: looking parts up with a warning when the path is wrong, attaching
 * clicks, closing with a sound, and resting a button after a press.
 */
#include "game/ui/PanelParts.h"

#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "game/services/AudioManager.h"
#include "game/ui/UIManager.h"

namespace game {

engine::GameObject* FindPart(engine::Transform* root, std::string_view path) {
  if (engine::Transform* found = root ? root->Find(path) : nullptr) return found->gameObject();
  engine::Log::Warning((root ? root->gameObject()->name() : std::string("a panel")) + ": no object at \"" +
                       std::string(path) + "\"");
  return nullptr;
}

// The result tells a caller whether the click was attached; without a button, `click` is dropped.
bool OnClick(engine::Transform* root, std::string_view path, std::function<void()> click) {
  auto* button = FindPart<engine::Button>(root, path);
  if (!button) return false;
  button->onClick.AddListener(std::move(click));
  return true;
}

void ClosePanel(UIType type) {
  if (AudioManager* audio = AudioManager::Instance) audio->PlaySound("menuCancel");
  if (UIManager* manager = UIManager::Instance()) manager->HidePanel(type, true);
}

void RestButton(engine::Component& owner, engine::Weak<engine::Button> button, float seconds) {
  engine::Button* pressed = button.Get();
  if (!pressed) return;
  pressed->interactable = false;
  // The lambda captures nothing on purpose: its parameters are kept in the coroutine's frame,
  // while captures would die with the temporary lambda before the wait ends. The weak reference is
  // read again afterwards, as the button may be gone.
  engine::Routines::Start(&owner, [](engine::Weak<engine::Button> lock, float wait) -> engine::Routine {
    co_await engine::WaitRealtime(wait);
    if (engine::Button* b = lock.Get()) b->interactable = true;
  }(std::move(button), seconds));
}

}  // namespace game
