#include "engine/assets/Prefab.h"

#include "engine/assets/AssetBundle.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/PrefabFields.h"
#include "engine/platform/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

bool ReadVec3(const nlohmann::json& transform, const char* key, Vec3& out) {
  if (!transform.contains(key)) return true;
  const auto& v = transform[key];
  if (!v.is_array() || v.size() < 2 || v.size() > 3) return false;
  float xyz[3] = {out.x, out.y, out.z};
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) return false;
    xyz[i] = v[i].get<float>();
  }
  out = {xyz[0], xyz[1], xyz[2]};
  return true;
}

bool Fail(std::string& error, std::string why) {
  error = std::move(why);
  return false;
}

}  // namespace

std::shared_ptr<Prefab> Prefab::Load(std::string_view path) {
  const auto text = Resources::LoadText(path);
  if (!text) {
    Log::Error("Prefab " + std::string(path) + ": no such resource");
    return nullptr;
  }
  return Parse(*text, std::string(path));
}

std::shared_ptr<Prefab> Prefab::Parse(std::string_view json, std::string name, std::weak_ptr<AssetBundle> bundle,
                                      std::string* error) {
  std::string why;
  std::shared_ptr<Prefab> prefab(new Prefab());
  prefab->name_ = std::move(name);
  prefab->bundle_ = std::move(bundle);
  const auto tree = nlohmann::json::parse(json, nullptr, false);
  if (tree.is_discarded()) {
    why = "not valid JSON";
  } else if (!tree.is_object()) {
    why = "the prefab is not a JSON object";
  } else {
    ReadNode(tree, prefab->root_, "", why);
  }
  if (prefab->root_.name.empty() && why.empty()) {
    const std::string& n = prefab->name_;
    prefab->root_.name = n.substr(n.find_last_of('/') == std::string::npos ? 0 : n.find_last_of('/') + 1);
  }
  if (!why.empty()) {
    why = "Prefab " + prefab->name_ + ": " + why;
    Log::Error(why);
    if (error) *error = why;
    return nullptr;
  }
  return prefab;
}

bool Prefab::ReadNode(const nlohmann::json& json, Node& node, const std::string& path, std::string& error) {
  const std::string here = path.empty() ? "the root" : path;
  if (json.contains("name")) {
    if (!json["name"].is_string() || json["name"].get<std::string>().empty() ||
        json["name"].get<std::string>().find('/') != std::string::npos)
      return Fail(error, here + ": \"name\" must be a name without '/'");
    node.name = json["name"].get<std::string>();
  } else if (!path.empty()) {
    return Fail(error, here + ": a child needs a \"name\"");
  }
  const std::string self = path.empty() ? node.name : path + "/" + node.name;
  if (json.contains("active")) {
    if (!json["active"].is_boolean()) return Fail(error, self + ": \"active\" must be true or false");
    node.active = json["active"].get<bool>();
  }
  if (json.contains("transform")) {
    const auto& t = json["transform"];
    if (!t.is_object() || !ReadVec3(t, "position", node.position) || !ReadVec3(t, "rotation", node.rotation) ||
        !ReadVec3(t, "scale", node.scale))
      return Fail(error, self + ": \"transform\" takes position, rotation and scale as [x, y] or [x, y, z]");
  }
  if (json.contains("components")) {
    const auto& list = json["components"];
    if (!list.is_array()) return Fail(error, self + ": \"components\" must be a list");
    for (const auto& c : list) {
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
        return Fail(error, self + ": every component needs a \"type\"");
      std::string type = c["type"].get<std::string>();
      if (ComponentRegistry::Find(type) == nullptr)
        return Fail(error, self + ": unknown component type \"" + type + "\"");
      node.components.push_back({std::move(type), c});
    }
  }
  if (json.contains("children")) {
    const auto& list = json["children"];
    if (!list.is_array()) return Fail(error, self + ": \"children\" must be a list");
    for (const auto& child : list) {
      if (!child.is_object()) return Fail(error, self + ": every child must be an object");
      node.children.emplace_back();
      if (!ReadNode(child, node.children.back(), self, error)) return false;
    }
  }
  return true;
}

GameObject* Prefab::Instantiate(Transform* parent) const {
  GameObject* root = GameObject::Create(root_.name + "(Clone)", parent);
  if (root == nullptr) return nullptr;
  // Held inactive while it is built, so no component wakes before its fields and siblings exist.
  root->SetActive(false);
  const std::shared_ptr<AssetBundle> bundle = bundle_.lock();
  std::string error;
  if (!Build(root_, *root, root_.name, bundle.get(), error)) {
    Object::DestroyImmediate(root);
    Log::Error("Prefab " + name_ + ": " + error);
    return nullptr;
  }
  root->SetActive(root_.active);
  return root;
}

bool Prefab::Build(const Node& node, GameObject& object, const std::string& path, AssetBundle* bundle,
                   std::string& error) const {
  Transform* t = object.transform();
  t->localPosition = node.position;
  t->localEulerAngles = node.rotation;
  t->localScale = node.scale;
  for (const ComponentSpec& spec : node.components) {
    PrefabFields fields(spec.fields, bundle, spec.type + " on " + path);
    Component* component = ComponentRegistry::Find(spec.type)(object, fields);
    bool enabled = true;
    fields.Read("enabled", enabled);
    if (component == nullptr && fields.ok()) fields.Fail("its factory built nothing");
    if (!fields.ok()) return Fail(error, fields.error());
    if (!enabled) component->SetEnabled(false);
    for (const std::string& key : fields.Unread())
      Log::Warning("Prefab " + name_ + ": " + fields.where() + " ignores the field \"" + key + "\"");
  }
  for (const Node& child : node.children) {
    GameObject* made = GameObject::Create(child.name, t);
    if (made == nullptr) return Fail(error, path + ": cannot create " + child.name);
    made->SetActive(child.active);
    if (!Build(child, *made, path + "/" + child.name, bundle, error)) return false;
  }
  return true;
}

}  // namespace engine
