#pragma once
// The note pools of the game scene, one per note template, found by the template's name. The
// first instance is `instance`; a later one destroys its own object.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "game/core/Singleton.h"
#include "game/play/Pool.h"

namespace engine {
class PrefabFields;
}  // namespace engine

namespace game {

class NoteObj;

class NotePool : public Singleton<NotePool> {
 public:
  /// The first instance made; a later one destroys its own object.
  static inline NotePool*& instance = _instance;
  using Singleton::Release;  // the service hook; Release(template) below hands out a note
  /// The pools by their template's name; filled when the pool object starts.
  static std::map<std::string, Pool*, std::less<>> dictionary;

  /// One pool per template, set up in the scene (or by the prefab's "NoteProjectPool" list).
  std::vector<Pool> NoteProjectPool;
  /// Prefab paths of the pools' templates, by pool; an entry gives its pool's template at Start.
  std::vector<std::string> NotePrefabPaths;

  /// A note of `prefab`'s pool, activated and reset; null (and an error) for an unknown template.
  NoteObj* Release(const engine::GameObject* prefab);
  /// Puts a note back into the pool named by its object's name less the 7-character "(Clone)".
  void ReturnPool(NoteObj* note);

  /// The template loaded from the prefab at a resource path ("Prefabs/notes/0"), made once per
  /// path as an inactive child of this object named as the prefab's root. Null when unreadable.
  engine::GameObject* LoadTemplate(std::string_view prefabPath);

  /// Back to the class-wide values of a fresh game (a class-wide reset).
  static void ResetClassState();

  /// The prefab factory of the component type (its fields, see the .cpp).
  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  std::map<std::string, engine::GameObject*, std::less<>> templates_;  // by prefab path
};

}  // namespace game
