#pragma once
// A prefab: a tree of objects described in JSON, instanced as often as wanted.
//
//   {"name": "Note", "active": true,
//    "transform": {"position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1]},
//    "components": [{"type": "SpriteRenderer", "sprite": "Game/Notes/default/0_note", "sortingOrder": 2}],
//    "children": [{"name": "Head", ...}]}
//
// Component types are looked up in the ComponentRegistry; every component also takes "enabled".
// A prefab is checked when it is read (shape, and every type registered), so Instantiate fails only
// on a field its factory refuses. Prefabs are shared and immutable once read.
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
  /// Reads the prefab at a resource path ("UIPanel/LoadPanel"). Null, with an error line naming the
  /// prefab, when it is missing or malformed or names an unregistered component type.
  static std::shared_ptr<Prefab> Load(std::string_view path);
  /// Reads a prefab from JSON text; `name` names it in messages. Sprites and clips are looked up
  /// in `bundle` first while it is loaded (the prefab does not keep it loaded). Null, with an error
  /// line and the reason in `error`, as for Load.
  static std::shared_ptr<Prefab> Parse(std::string_view json, std::string name,
                                       std::weak_ptr<AssetBundle> bundle = {}, std::string* error = nullptr);

  /// The name it was loaded by (resource path or bundle asset name).
  const std::string& name() const { return name_; }
  /// The name of the root object ("Note"); its instances are named "Note(Clone)".
  const std::string& rootName() const { return root_.name; }

  /// Builds a copy of the tree under `parent` (or at the root of the active scene) and returns its
  /// root, named "<root name>(Clone)". Components wake once the whole tree is built. Null, with
  /// an error line, when a component cannot be built; nothing of the tree is left then.
  GameObject* Instantiate(Transform* parent = nullptr) const;

 private:
  struct ComponentSpec {
    std::string type;
    nlohmann::json fields;
  };
  struct Node {
    std::string name;
    bool active = true;
    Vec3 position, rotation, scale{1, 1, 1};
    std::vector<ComponentSpec> components;
    std::vector<Node> children;
  };

  static bool ReadNode(const nlohmann::json& json, Node& node, const std::string& path, std::string& error);
  bool Build(const Node& node, GameObject& object, const std::string& path, AssetBundle* bundle,
             std::string& error) const;

  std::string name_;
  Node root_;
  std::weak_ptr<AssetBundle> bundle_;
};

}  // namespace engine
