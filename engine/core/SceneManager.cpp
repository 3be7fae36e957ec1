/*
 * Keeps the registered scenes, the active and kept scenes, the listeners and at most one pending
 * load in a single static State. The load functions only record a request; ProcessPendingLoad
 * carries it out later, emptying the old scene before it builds the new one, with listeners told
 * after each half.
 */
#include "engine/core/SceneManager.h"

#include <map>
#include <vector>

#include "engine/core/FrameTrace.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {
namespace {

struct Registered {
  std::string name;
  SceneManager::Build build;
};

struct State {
  std::map<int, Registered> registered;
  std::unique_ptr<Scene> active = std::make_unique<Scene>("", -1);
  std::unique_ptr<Scene> kept = std::make_unique<Scene>("DontDestroyOnLoad", -2);
  int pendingIndex = -1;
  bool pending = false;
  // Null for a plain LoadScene; otherwise shared with the caller, who can hold activation through
  // it.
  std::shared_ptr<SceneLoad> pendingLoad;
  std::vector<std::pair<int, SceneManager::Listener>> unloaded, loaded;
  int nextListenerId = 1;
};

State& S() {
  static State state;
  return state;
}

// Repeats until no living root is left, so objects created while others are being destroyed go
// too.
void FreeRoots(Scene& scene) {
  for (;;) {
    std::vector<GameObject*> roots;
    scene.GetRootObjects(roots);
    if (roots.empty()) break;
    for (GameObject* root : roots) Object::Destroy(root);
    Lifecycle::ProcessDestroyed();
  }
}

// A listener removed during the walk is skipped, and one added during it waits for the next
// notification.
void Notify(std::vector<std::pair<int, SceneManager::Listener>>& listeners, Scene& scene) {
  // A listener may add or remove listeners: walk a copy of the ids.
  std::vector<int> ids;
  for (auto& [id, fn] : listeners) ids.push_back(id);
  for (int id : ids)
    for (auto& [lid, fn] : listeners)
      if (lid == id) {
        // The copy keeps the function alive if the call removes its own entry or makes the list
        // reallocate; the break then leaves the loop before its iterator is used again.
        auto call = fn;
        call(scene);
        break;
      }
}

int AddListener(std::vector<std::pair<int, SceneManager::Listener>>& list, SceneManager::Listener fn) {
  // Both lists share this counter and Reset does not rewind it, so an old id cannot match a newer
  // listener.
  const int id = S().nextListenerId++;
  list.emplace_back(id, std::move(fn));
  return id;
}

void RemoveListener(std::vector<std::pair<int, SceneManager::Listener>>& list, int id) {
  std::erase_if(list, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace

void SceneManager::RegisterScene(int buildIndex, std::string name, Build build) {
  S().registered[buildIndex] = Registered{std::move(name), std::move(build)};
}

void SceneManager::LoadScene(int buildIndex) {
  if (!S().registered.count(buildIndex)) {
    Log::Error("SceneManager::LoadScene: no scene with build index " + std::to_string(buildIndex));
    return;
  }
  S().pending = true;
  S().pendingIndex = buildIndex;
  // Dropping an earlier asynchronous request also drops its hold on activation.
  S().pendingLoad.reset();
}

std::shared_ptr<SceneLoad> SceneManager::LoadSceneAsync(int buildIndex) {
  auto load = std::make_shared<SceneLoad>();
  if (!S().registered.count(buildIndex)) {
    Log::Error("SceneManager::LoadSceneAsync: no scene with build index " + std::to_string(buildIndex));
    return load;
  }
  S().pending = true;
  S().pendingIndex = buildIndex;
  S().pendingLoad = load;
  return load;
}

void SceneManager::ProcessPendingLoad() {
  State& s = S();
  if (!s.pending) return;
  // The request stays pending, so every later call checks it again.
  if (s.pendingLoad && !s.pendingLoad->allowSceneActivation) return;
  // Cleared before any listener or build runs, so a load they ask for is kept for the next call.
  s.pending = false;
  const int index = s.pendingIndex;
  std::shared_ptr<SceneLoad> load = std::move(s.pendingLoad);
  auto found = s.registered.find(index);
  if (found == s.registered.end()) return;

  // Unload: destroy everything not kept (with hooks), then tell the listeners.
  Scene& old = *s.active;
  FreeRoots(old);
  old.loaded_ = false;
  Notify(s.unloaded, old);
  // Objects made by unload listeners land in the old scene; they go with it.
  FreeRoots(old);

  // Keeps the old Scene object alive until this function returns, through the build and the load
  // listeners.
  std::unique_ptr<Scene> previous = std::move(s.active);
  s.active = std::make_unique<Scene>(found->second.name, index);
  const TraceSpan span("scene", found->second.name);
  Build build = found->second.build;  // a copy: the build may register scenes
  if (build) build(*s.active);
  // Set before the load listeners run, so they already see the load as done.
  if (load) load->done_ = true;
  Notify(s.loaded, *s.active);
}

Scene* SceneManager::activeScene() { return S().active.get(); }
Scene* SceneManager::dontDestroyOnLoadScene() { return S().kept.get(); }

std::string SceneManager::SceneName(int buildIndex) {
  auto found = S().registered.find(buildIndex);
  return found == S().registered.end() ? std::string{} : found->second.name;
}

int SceneManager::AddSceneUnloaded(Listener listener) { return AddListener(S().unloaded, std::move(listener)); }
void SceneManager::RemoveSceneUnloaded(int id) { RemoveListener(S().unloaded, id); }
int SceneManager::AddSceneLoaded(Listener listener) { return AddListener(S().loaded, std::move(listener)); }
void SceneManager::RemoveSceneLoaded(int id) { RemoveListener(S().loaded, id); }

void SceneManager::Reset() {
  State& s = S();
  // The loop relies on FreeWithoutHooks taking each object off roots_. The kept scene is emptied
  // but not replaced.
  for (Scene* scene : {s.active.get(), s.kept.get()})
    while (!scene->roots_.empty()) Lifecycle::FreeWithoutHooks(scene->roots_.back()->gameObject());
  Lifecycle::Reset();
  s.registered.clear();
  s.active = std::make_unique<Scene>("", -1);
  s.pending = false;
  s.pendingIndex = -1;
  s.pendingLoad.reset();
  s.unloaded.clear();
  s.loaded.clear();
}

}  // namespace engine
