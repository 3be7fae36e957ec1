#pragma once
// A scene: the root objects built by its registered build function. SceneManager (below) loads
// scenes by build index.
#include <string>
#include <vector>

#include "engine/core/SceneManager.h"

namespace engine {

class GameObject;
class Transform;

class Scene {
 public:
  const std::string& name() const { return name_; }
  /// The index the scene was registered with (-1 for the untitled scene before any load, -2 for the
  /// scene of objects kept across loads).
  int buildIndex() const { return buildIndex_; }
  /// Appends the alive root objects in sibling order (`out` is not cleared).
  void GetRootObjects(std::vector<GameObject*>& out) const;
  int rootCount() const { return static_cast<int>(roots_.size()); }
  bool isLoaded() const { return loaded_; }

  Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

 private:
  friend class GameObject;
  friend class Transform;
  friend class Lifecycle;
  friend class SceneManager;
  friend class Object;

  std::string name_;
  int buildIndex_;
  bool loaded_ = true;
  std::vector<Transform*> roots_;  // owned: freed through the engine's destruction
};

}  // namespace engine
