#include "game/play/NotePool.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ResetRegistry.h"
#include "game/play/NoteObj.h"

namespace game {

std::map<std::string, Pool*, std::less<>> NotePool::dictionary;

namespace {
constexpr std::size_t kCopySuffix = 7;  // "(Clone)"
void ResetNotePool() {
  NotePool::instance = nullptr;
  NotePool::dictionary.clear();
}
}  // namespace
VANTU_REGISTER_RESET(ResetNotePool);

void NotePool::Awake() {
  if (instance && instance != this && instance->IsAlive()) {
    engine::Object::Destroy(gameObject());
    return;
  }
  instance = this;
}

void NotePool::Start() {
  if (instance != this) return;
  dictionary.clear();
  for (Pool& pool : NoteProjectPool) {
    if (!pool.NotePrefab) {
      engine::Log::Error("NotePool: a pool has no template");
      continue;
    }
    dictionary[pool.NotePrefab->name()] = &pool;
    pool.InitPool(transform());
  }
}

void NotePool::OnDestroy() {
  if (instance != this) return;
  instance = nullptr;
  dictionary.clear();
}

NoteObj* NotePool::Release(const engine::GameObject* prefab) {
  if (!prefab) return nullptr;
  const auto found = dictionary.find(prefab->name());
  if (found == dictionary.end()) {
    engine::Log::Error("NotePool: no pool for template '" + prefab->name() + "'");
    return nullptr;
  }
  return found->second->GetPoolObj(transform());
}

void NotePool::ReturnPool(NoteObj* note) {
  if (!note || !note->IsAlive()) return;
  const std::string& name = note->gameObject()->name();
  const std::string_view key =
      name.size() >= kCopySuffix ? std::string_view(name).substr(0, name.size() - kCopySuffix) : std::string_view{};
  const auto found = dictionary.find(key);
  if (found == dictionary.end()) {
    engine::Log::Error("NotePool: no pool for note '" + name + "'");
    return;
  }
  found->second->ReturnPool(note);
}

}  // namespace game
