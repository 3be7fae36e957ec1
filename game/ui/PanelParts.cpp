#include "game/ui/PanelParts.h"

#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "game/services/AudioManager.h"
#include "game/ui/UIManager.h"

namespace game {

engine::GameObject* FindPart(engine::Transform* root, std::string_view path) {
  if (engine::Transform* found = root ? root->Find(path) : nullptr) return found->gameObject();
  engine::Log::Warning((root ? root->gameObject()->name() : std::string("a panel")) + ": no object at \"" +
                       std::string(path) + "\"");
  return nullptr;
}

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

}  // namespace game
