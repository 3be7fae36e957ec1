/*
 * Hands out and takes back notes through one pool per template, with template names as the link
 * between a note and its pool. The prefab factory fills the pool list and the path list, Start
 * turns paths into templates, indexes the pools by name and fills them, and from then on Release
 * and ReturnPool only look names up. Start must therefore run before the first Release. The index
 * holds pointers into NoteProjectPool, so that vector must not grow or be reordered after Start.
 */
#include "game/play/NotePool.h"

#include "engine/assets/Prefab.h"
#include "engine/assets/PrefabFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/play/NoteObj.h"

namespace game {

std::map<std::string, Pool*, std::less<>> NotePool::dictionary;

namespace {
constexpr std::size_t kCopySuffix = 7;  // "(Clone)"
}  // namespace

void NotePool::Awake() {
  ClaimInstance();
}

void NotePool::Start() {
  // A duplicate instance stops here, otherwise it would clear the index that the first instance
  // filled.
  if (instance != this) return;
  dictionary.clear();
  // A template already set on the pool wins over its path, so the path is only a fallback.
  for (std::size_t i = 0; i < NotePrefabPaths.size() && i < NoteProjectPool.size(); ++i)
    if (!NoteProjectPool[i].NotePrefab && !NotePrefabPaths[i].empty())
      NoteProjectPool[i].NotePrefab = LoadTemplate(NotePrefabPaths[i]);
  for (Pool& pool : NoteProjectPool) {
    if (!pool.NotePrefab) {
      engine::Log::Error("NotePool: a pool has no template");
      continue;
    }
    // Two templates with the same name share one key, and the later pool replaces the earlier one
    // in the index.
    dictionary[pool.NotePrefab->name()] = &pool;
    pool.InitPool(transform());
  }
}

void NotePool::OnDestroy() {
  // Only the registered instance empties the index, so destroying a duplicate leaves the live
  // pools reachable.
  if (IsInstance()) dictionary.clear();
  Singleton::OnDestroy();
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

engine::GameObject* NotePool::LoadTemplate(std::string_view prefabPath) {
  // A cached template is reused only while its object is alive; a destroyed one is made again and
  // its entry overwritten.
  if (const auto found = templates_.find(prefabPath); found != templates_.end() && found->second->IsAlive())
    return found->second;
  const std::shared_ptr<engine::Prefab> prefab = engine::Prefab::Load(prefabPath);
  if (!prefab) return nullptr;
  engine::GameObject* made = prefab->Instantiate(transform());
  if (!made) return nullptr;
  made->SetActive(false);
  // The name matters: it becomes the pool's key in Start and the stem of every copy's name that
  // ReturnPool cuts back to.
  made->SetName(prefab->rootName());
  templates_[std::string(prefabPath)] = made;
  return made;
}

void NotePool::ReturnPool(NoteObj* note) {
  if (!note || !note->IsAlive()) return;
  const std::string& name = note->gameObject()->name();
  // Cuts the last 7 characters without checking what they are: "0(Clone)" has 8, so the key is
  // "0". Renaming a note in play would break its way back.
  const std::string_view key =
      name.size() >= kCopySuffix ? std::string_view(name).substr(0, name.size() - kCopySuffix) : std::string_view{};
  const auto found = dictionary.find(key);
  if (found == dictionary.end()) {
    engine::Log::Error("NotePool: no pool for note '" + name + "'");
    return;
  }
  found->second->ReturnPool(note);
}

void NotePool::ResetClassState() {
  NotePool::instance = nullptr;
  NotePool::dictionary.clear();
}

// {"type": "NotePool", "NoteProjectPool": [{"NotePrefab": "Prefabs/notes/0", "PoolSize": 40}, ...]}
engine::Component* NotePool::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  auto* pool = object.AddComponent<NotePool>();
  if (!pool) return nullptr;
  const nlohmann::json& list = fields.Raw("NoteProjectPool");
  if (list.is_null()) return pool;
  if (!list.is_array()) {
    fields.Fail("NoteProjectPool is not a list");
    return nullptr;
  }
  for (const nlohmann::json& entry : list) {
    const std::string* prefab = nullptr;
    // get_ptr gives null when the value is not a string, so a wrong type and a missing key both
    // end in the failure below.
    if (entry.is_object())
      if (const auto found = entry.find("NotePrefab"); found != entry.end()) prefab = found->get_ptr<const std::string*>();
    if (!prefab) {
      fields.Fail("every NoteProjectPool entry needs a NotePrefab path");
      return nullptr;
    }
    Pool made;
    if (const auto size = entry.find("PoolSize"); size != entry.end()) {
      if (!size->is_number_integer() || size->get<int>() < 1) {
        fields.Fail("PoolSize is not a positive whole number");
        return nullptr;
      }
      made.PoolSize = size->get<int>();
    }
    // Both lists grow together, since Start pairs template path and pool by index. Without a
    // "PoolSize" the pool keeps its default size.
    pool->NoteProjectPool.push_back(made);
    pool->NotePrefabPaths.push_back(*prefab);
  }
  return pool;
}

}  // namespace game
