#pragma once
// A prefab: a tree of objects described in JSON, instanced as often as wanted.
//
//   {"name": "Note", "active": true,
//    "transform": {"position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1]},
//    "components": [{"type": "SpriteRenderer", "sprite": "Game/Notes/default/0_note", "sortingOrder": 2}],
//    "children": [{"name": "Head", ...}]}
//
// Component types are looked up in the ComponentRegistry; every component also takes "enabled".
//
// A child may instead include another prefab, built inline as part of the same instance:
//
//   {"prefab": "Prefabs/hud/Lanes", "name": "Lanes", "active": true, "transform": {"position": [0, -2]}}
//
// "prefab" is a resource path, or the name of a prefab asset of the same bundle when the including
// prefab came from one (tried first). "name" renames the included root (default: its own root
// name, without "(Clone)"); "active" and each of position, rotation and scale given replace the
// included root's. It takes no components or children of its own, and the root cannot be one.
//
// A prefab is checked when it is read (shape, and every type registered); included prefabs are
// loaded when it is instantiated, so Instantiate fails on a field a factory refuses, on an included
// prefab that cannot be loaded, and on prefabs that include each other. Prefabs come from servers
// too, so reading and building walk the tree without recursion and keep to the settings
// prefab_max_depth (how deep objects nest, through inclusions) and prefab_max_objects (how many
// objects one instance makes, inclusions counted). Prefabs are shared and immutable once read.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace engine {

class AssetBundle;
class GameObject;
class Transform;

class Prefab {
 public:
  /// Reads the prefab at a resource path ("UIPanel/LoadPanel"), once per file: later calls share
  /// it. Null, with an error line naming the prefab, when it is missing or malformed or names an
  /// unregistered component type.
  static std::shared_ptr<Prefab> Load(std::string_view path);
  /// Reads a prefab from JSON text; `name` names it in messages. Sprites and clips are looked up
  /// in `bundle` first while it is loaded (the prefab does not keep it loaded). Null, with an error
  /// line and the reason in `error`, as for Load.
  static std::shared_ptr<Prefab> Parse(std::string_view json, std::string name,
                                       std::weak_ptr<AssetBundle> bundle = {}, std::string* error = nullptr);

  /// The name it was loaded by (resource path or bundle asset name).
  const std::string& name() const { return name_; }
  /// The name of the root object ("Note"); its instances are named "Note(Clone)".
  const std::string& rootName() const { return nodes_.front().name; }

  /// Builds a copy of the tree, included prefabs and all, under `parent` (or at the root of the
  /// active scene) and returns its root, named "<root name>(Clone)". Components wake once the
  /// whole tree is built. Null, with an error line naming the chain of included prefabs, when a
  /// component cannot be built, an included prefab cannot be loaded or includes itself (also
  /// through others, or more than kMaxNesting deep), or the tree passes the depth or object limit;
  /// nothing of the tree is left then.
  GameObject* Instantiate(Transform* parent = nullptr) const;

  /// How many prefabs deep an instance may include others.
  static constexpr std::size_t kMaxNesting = 16;

  /// Forgets the prefabs read from resources (a class-wide reset).
  static void ResetClassState();

 private:
  struct ComponentSpec {
    std::string type;
    nlohmann::json fields;
  };
  /// Which fields an entry that includes a prefab gives, to replace the included root's.
  enum Override : unsigned { kName = 1, kActive = 2, kPosition = 4, kRotation = 8, kScale = 16 };
  struct Node {
    std::string name;
    bool active = true;
    Vec3 position, rotation, scale{1, 1, 1};
    std::vector<ComponentSpec> components;
    std::size_t firstChild = 0, childCount = 0;  // children are nodes_[firstChild, firstChild + childCount)
    std::string prefab;  // an entry that includes this prefab, with `overrides`
    unsigned overrides = 0;
  };
  struct Plan;

  /// Reads one node's own fields (not its children); `self` becomes its path.
  static bool ReadNode(const nlohmann::json& json, Node& node, const std::string& path, std::string& self,
                       std::string& error);
  static bool ReadTransform(const nlohmann::json& json, Node& node, const std::string& self, std::string& error);
  /// Lists every object of an instance in build order, loading included prefabs, before any is made.
  bool Walk(Plan& plan, std::string& error) const;
  /// Makes the objects a walk listed under `root`.
  bool Build(const Plan& plan, GameObject& root, std::string& error) const;
  bool SameSource(const Prefab& other) const;

  std::string name_;
  std::vector<Node> nodes_;  // the root first; each node's children lie side by side
  std::weak_ptr<AssetBundle> bundle_;
};

}  // namespace engine
