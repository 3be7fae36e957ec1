#pragma once
// Loads scenes by build index. A load happens at the end of the frame it was asked in: the current
// scene's objects (all but those kept with DontDestroyOnLoad) are destroyed, the unload
// notifications fire, the new scene is built by its registered function, then the load
// notifications fire.
#include <functional>
#include <memory>
#include <string>

namespace engine {

class Scene;

/// A load in progress: progress runs to 0.9 while activation is held, and to 1 once done.
class SceneLoad {
 public:
  float progress() const { return done_ ? 1.0f : 0.9f; }
  bool isDone() const { return done_; }
  /// While false the load waits at 0.9 and the current scene stays.
  bool allowSceneActivation = true;

 private:
  friend class SceneManager;
  bool done_ = false;
};

class SceneManager {
 public:
  using Build = std::function<void(Scene&)>;
  using Listener = std::function<void(Scene&)>;

  /// Registers how to build a scene (replaces an earlier registration of the same index).
  static void RegisterScene(int buildIndex, std::string name, Build build);
  /// Asks for a load at the end of this frame; an unregistered index logs an error and does nothing.
  /// A later request in the same frame replaces an earlier one.
  static void LoadScene(int buildIndex);
  /// Like LoadScene, reporting progress; the load waits while allowSceneActivation is false.
  static std::shared_ptr<SceneLoad> LoadSceneAsync(int buildIndex);
  /// Carries out a pending load now (the frame loop calls it after deferred destruction).
  static void ProcessPendingLoad();

  /// The scene new objects go to. Never null: before any load it is an untitled scene.
  static Scene* activeScene();
  /// The scene that holds the objects kept across loads.
  static Scene* dontDestroyOnLoadScene();
  /// Name of a registered scene, or "" when unknown.
  static std::string SceneName(int buildIndex);

  /// Called after a scene's objects were destroyed, with the scene going away. Returns an id for
  /// RemoveSceneUnloaded. Engine resets clear the list.
  static int AddSceneUnloaded(Listener listener);
  static void RemoveSceneUnloaded(int id);
  /// Called after a new scene was built and made active.
  static int AddSceneLoaded(Listener listener);
  static void RemoveSceneLoaded(int id);

  /// Destroys every object of every scene without hooks and forgets registrations and listeners.
  static void Reset();
};

}  // namespace engine
