#include "engine/assets/Prefab.h"

#include <algorithm>
#include <map>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/PrefabFields.h"
#include "engine/platform/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ResetRegistry.h"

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

// Prefabs read from resources, by the file they were read from (so a new resource root reads anew).
std::map<std::string, std::shared_ptr<Prefab>, std::less<>>& Loaded() {
  static std::map<std::string, std::shared_ptr<Prefab>, std::less<>> loaded;
  return loaded;
}

void ResetLoadedPrefabs() { Loaded().clear(); }
VANTU_REGISTER_RESET(ResetLoadedPrefabs);

// The prefabs being built, outermost first, for messages: "Game/PlayScreen > Prefabs/hud/Lanes".
std::string ChainText(const std::vector<const Prefab*>& chain) {
  std::string text;
  for (const Prefab* prefab : chain) text += (text.empty() ? "" : " > ") + prefab->name();
  return text;
}

}  // namespace

std::shared_ptr<Prefab> Prefab::Load(std::string_view path) {
  const auto file = Resources::FullPath(path);
  const auto text = file ? Resources::LoadText(path) : std::nullopt;
  if (!text) {
    Log::Error("Prefab " + std::string(path) + ": no such resource");
    return nullptr;
  }
  const std::string key = file->string();
  if (const auto it = Loaded().find(key); it != Loaded().end()) return it->second;
  std::shared_ptr<Prefab> prefab = Parse(*text, std::string(path));
  if (prefab) Loaded().emplace(key, prefab);
  return prefab;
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
    // A root without a "name" is named after the prefab, before its children are read below it.
    const std::string& n = prefab->name_;
    prefab->root_.name = n.substr(n.find_last_of('/') == std::string::npos ? 0 : n.find_last_of('/') + 1);
    ReadNode(tree, prefab->root_, "", why);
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
  const bool includes = json.contains("prefab");
  if (includes) {
    // The path is looked up as a resource or a bundle entry: a plain relative path, nothing more.
    if (path.empty()) return Fail(error, "the root cannot include a prefab");
    if (!json["prefab"].is_string() || !IsSafeEntryName(json["prefab"].get_ref<const std::string&>()))
      return Fail(error, here + ": \"prefab\" must be a relative path without \".\" or \"..\" parts");
    node.prefab = json["prefab"].get<std::string>();
  }
  if (json.contains("name")) {
    if (!json["name"].is_string() || json["name"].get<std::string>().empty() ||
        json["name"].get<std::string>().find('/') != std::string::npos)
      return Fail(error, here + ": \"name\" must be a name without '/'");
    node.name = json["name"].get<std::string>();
    if (includes) node.overrides |= kName;
  } else if (includes) {
    node.name = node.prefab.substr(node.prefab.find_last_of('/') + 1);  // for messages until it is built
  } else if (!path.empty()) {
    return Fail(error, here + ": a child needs a \"name\"");
  }
  const std::string self = path.empty() ? node.name : path + "/" + node.name;
  if (json.contains("active")) {
    if (!json["active"].is_boolean()) return Fail(error, self + ": \"active\" must be true or false");
    node.active = json["active"].get<bool>();
    if (includes) node.overrides |= kActive;
  }
  if (json.contains("transform") && !ReadTransform(json["transform"], node, self, error)) return false;
  if (includes) {
    if (json.contains("components") || json.contains("children"))
      return Fail(error, self + ": an included prefab takes no \"components\" or \"children\" here");
    return true;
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

bool Prefab::ReadTransform(const nlohmann::json& t, Node& node, const std::string& self, std::string& error) {
  if (!t.is_object() || !ReadVec3(t, "position", node.position) || !ReadVec3(t, "rotation", node.rotation) ||
      !ReadVec3(t, "scale", node.scale))
    return Fail(error, self + ": \"transform\" takes position, rotation and scale as [x, y] or [x, y, z]");
  if (!node.prefab.empty()) {
    if (t.contains("position")) node.overrides |= kPosition;
    if (t.contains("rotation")) node.overrides |= kRotation;
    if (t.contains("scale")) node.overrides |= kScale;
  }
  return true;
}

GameObject* Prefab::Instantiate(Transform* parent) const {
  GameObject* root = GameObject::Create(root_.name + "(Clone)", parent);
  if (root == nullptr) return nullptr;
  // Held inactive while it is built, included prefabs and all, so no component wakes before its
  // fields and every object of the tree exist.
  root->SetActive(false);
  const std::shared_ptr<AssetBundle> bundle = bundle_.lock();
  Chain chain{this};
  std::string error;
  if (!Build(root_, nullptr, *root, root_.name, bundle.get(), chain, error)) {
    Object::DestroyImmediate(root);
    Log::Error("Prefab " + error);
    return nullptr;
  }
  root->SetActive(root_.active);
  return root;
}

bool Prefab::Build(const Node& node, const Node* entry, GameObject& object, const std::string& path,
                   AssetBundle* bundle, Chain& chain, std::string& error) const {
  const unsigned overrides = entry != nullptr ? entry->overrides : 0;
  Transform* t = object.transform();
  t->localPosition = (overrides & kPosition) != 0 ? entry->position : node.position;
  t->localEulerAngles = (overrides & kRotation) != 0 ? entry->rotation : node.rotation;
  t->localScale = (overrides & kScale) != 0 ? entry->scale : node.scale;
  for (const ComponentSpec& spec : node.components) {
    PrefabFields fields(spec.fields, bundle, spec.type + " on " + path);
    Component* component = ComponentRegistry::Find(spec.type)(object, fields);
    bool enabled = true;
    fields.Read("enabled", enabled);
    if (component == nullptr && fields.ok()) fields.Fail("its factory built nothing");
    if (!fields.ok()) return Fail(error, ChainText(chain) + ": " + fields.error());
    if (!enabled) component->SetEnabled(false);
    for (const std::string& key : fields.Unread())
      Log::Warning("Prefab " + ChainText(chain) + ": " + fields.where() + " ignores the field \"" + key + "\"");
  }
  for (const Node& child : node.children) {
    if (!child.prefab.empty()) {
      if (!BuildIncluded(child, *t, path, bundle, chain, error)) return false;
      continue;
    }
    GameObject* made = GameObject::Create(child.name, t);
    if (made == nullptr) return Fail(error, ChainText(chain) + ": " + path + ": cannot create " + child.name);
    made->SetActive(child.active);
    if (!Build(child, nullptr, *made, path + "/" + child.name, bundle, chain, error)) return false;
  }
  return true;
}

bool Prefab::BuildIncluded(const Node& entry, Transform& parent, const std::string& path, AssetBundle* bundle,
                           Chain& chain, std::string& error) const {
  const std::string where = path + "/" + entry.name;
  const std::shared_ptr<Prefab> included = bundle != nullptr && bundle->KindOf(entry.prefab) == AssetKind::Prefab
                                               ? bundle->LoadAsset<Prefab>(entry.prefab)
                                               : Load(entry.prefab);
  if (included == nullptr)
    return Fail(error, ChainText(chain) + " > " + entry.prefab + ": " + where + ": the prefab cannot be loaded");
  const bool cycle =
      std::any_of(chain.begin(), chain.end(), [&](const Prefab* outer) { return outer->SameSource(*included); });
  chain.push_back(included.get());
  if (cycle) return Fail(error, ChainText(chain) + ": " + where + ": the prefabs include each other");
  if (chain.size() > kMaxNesting)
    return Fail(error, ChainText(chain) + ": " + where + ": prefabs included more than " +
                           std::to_string(kMaxNesting) + " deep");

  const std::string& name = (entry.overrides & kName) != 0 ? entry.name : included->root_.name;
  GameObject* made = GameObject::Create(name, &parent);
  if (made == nullptr) return Fail(error, ChainText(chain) + ": " + path + ": cannot create " + name);
  made->SetActive((entry.overrides & kActive) != 0 ? entry.active : included->root_.active);
  const std::shared_ptr<AssetBundle> own = included->bundle_.lock();
  if (!included->Build(included->root_, &entry, *made, path + "/" + name, own.get(), chain, error)) return false;
  chain.pop_back();
  return true;
}

bool Prefab::SameSource(const Prefab& other) const {
  // One prefab, or the same name read from the same place (the resources, or one bundle).
  return this == &other || (name_ == other.name_ && !bundle_.owner_before(other.bundle_) &&
                            !other.bundle_.owner_before(bundle_));
}

}  // namespace engine
