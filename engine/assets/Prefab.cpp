/*
 * Turns prefab JSON into a flat array of nodes and builds object trees from it. Parse fills nodes_
 * with a loop over its own stack, and Load puts a cache keyed by full file path in front of it.
 * Instantiate works in two passes over a Plan: Walk resolves inclusions and lists the objects, and
 * Build creates them in that order. Missing or cyclic inclusions and passed limits are therefore
 * found before an object exists, while a refused component field shows up in Build and costs the
 * half-built tree.
 */
#include "engine/assets/Prefab.h"

#include <algorithm>
#include <map>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/PrefabFields.h"
#include "engine/platform/ContentLimits.h"
#include "engine/platform/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// A missing key succeeds and leaves out as it was. With two numbers z keeps its old value, so a
// scale of [2, 3] over the default gives (2, 3, 1). Nothing is written to out until every element
// has proved to be a number.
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

}  // namespace

// The text is read before the cache is asked, so a file that can no longer be read gives null even
// if its prefab is cached. A cached prefab wins over newer text in the same file until
// ResetClassState.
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
  // Failures are not remembered: the next Load of a malformed file parses it and logs the error
  // again.
  if (prefab) Loaded().emplace(key, prefab);
  return prefab;
}

// Every failure ends up in why and leaves through the one exit at the bottom; *error is written on
// failure only.
std::shared_ptr<Prefab> Prefab::Parse(std::string_view json, std::string name, std::weak_ptr<AssetBundle> bundle,
                                      std::string* error) {
  std::string why;
  std::shared_ptr<Prefab> prefab(new Prefab());
  prefab->name_ = std::move(name);
  prefab->bundle_ = std::move(bundle);
  // The last argument turns exceptions off, so malformed text comes back as a discarded value.
  const auto tree = nlohmann::json::parse(json, nullptr, false);
  if (tree.is_discarded()) {
    why = "not valid JSON";
  } else if (!tree.is_object()) {
    why = "the prefab is not a JSON object";
  } else {
    // A root without a "name" is named after the prefab, before its children are read below it.
    const std::string& n = prefab->name_;
    auto& nodes = prefab->nodes_;
    // "Game/Notes/Head" gives "Head"; a name without '/' is taken whole.
    nodes.emplace_back().name = n.substr(n.find_last_of('/') == std::string::npos ? 0 : n.find_last_of('/') + 1);
    // Read with a stack of its own: a deep tree must not exhaust the machine's.
    struct Pending {
      const nlohmann::json* json;
      std::size_t node, depth;
      std::string path;
    };
    const ContentLimits limits = ContentLimits::Current();
    std::vector<Pending> pending{{&tree, 0, 1, ""}};
    while (!pending.empty() && why.empty()) {
      Pending at = std::move(pending.back());
      pending.pop_back();
      std::string self;
      // When ReadNode fails it has set why, which ends the loop at its next test; a node without
      // children just moves on to the next pending one.
      if (!ReadNode(*at.json, nodes[at.node], at.path, self, why) || !at.json->contains("children")) continue;
      const auto& list = (*at.json)["children"];
      if (!list.is_array()) {
        why = self + ": \"children\" must be a list";
      } else if (!list.empty() && at.depth >= limits.prefabMaxDepth) {
        // The children would sit at depth + 1, so with a limit of 3 an object at depth 3 may have
        // an empty list but no child.
        why = self + ": objects nest more than " + std::string(ContentLimits::kPrefabMaxDepthKey) + " (" +
              std::to_string(limits.prefabMaxDepth) + ") deep";
      } else if (nodes.size() + list.size() > limits.prefabMaxObjects) {
        why = self + ": more than " + std::string(ContentLimits::kPrefabMaxObjectsKey) + " (" +
              std::to_string(limits.prefabMaxObjects) + ") objects";
      } else {
        // Taken before the resize, so it is the index of the first new slot: with 3 nodes read and
        // 2 children listed, the children become nodes 3 and 4. The object limit was tested first,
        // so an oversized list allocates no nodes.
        nodes[at.node].firstChild = nodes.size();
        nodes[at.node].childCount = list.size();
        // This can move the whole array, which is why pending entries hold node indexes and not
        // pointers.
        nodes.resize(nodes.size() + list.size());
        // Pushed last child first, so children are read in the order they are written.
        for (std::size_t i = list.size(); i-- > 0;) {
          if (!list[i].is_object()) {
            why = self + ": every child must be an object";
            break;
          }
          pending.push_back({&list[i], nodes[at.node].firstChild + i, at.depth + 1, self});
        }
      }
    }
  }
  if (!why.empty()) {
    why = "Prefab " + prefab->name_ + ": " + why;
    Log::Error(why);
    if (error) *error = why;
    return nullptr;
  }
  return prefab;
}

// Here path is the parent's path, and an empty one means the root. self is set only once the name
// is known, so errors before that point name the parent.
bool Prefab::ReadNode(const nlohmann::json& json, Node& node, const std::string& path, std::string& self,
                      std::string& error) {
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
    // The bit records that the entry gave the field itself; without it Walk and Build use the
    // included root's value.
    if (includes) node.overrides |= kName;
  } else if (includes) {
    // Without a '/', npos + 1 wraps to 0 and the whole path serves as the name.
    node.name = node.prefab.substr(node.prefab.find_last_of('/') + 1);  // for messages until it is built
  } else if (!path.empty()) {
    return Fail(error, here + ": a child needs a \"name\"");
  }
  self = path.empty() ? node.name : path + "/" + node.name;
  if (json.contains("active")) {
    if (!json["active"].is_boolean()) return Fail(error, self + ": \"active\" must be true or false");
    node.active = json["active"].get<bool>();
    if (includes) node.overrides |= kActive;
  }
  if (json.contains("transform") && !ReadTransform(json["transform"], node, self, error)) return false;
  if (includes) {
    // Walk puts the included root in place of this entry, so components or children listed here
    // would be lost without a word.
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
      // Build calls the factory it finds for the type without testing for null and relies on this
      // check.
      if (ComponentRegistry::Find(type) == nullptr)
        return Fail(error, self + ": unknown component type \"" + type + "\"");
      // The component's whole JSON object is copied, "type" included, because the parsed tree is
      // gone once Parse returns.
      node.components.push_back({std::move(type), c});
    }
  }
  return true;
}

bool Prefab::ReadTransform(const nlohmann::json& t, Node& node, const std::string& self, std::string& error) {
  if (!t.is_object() || !ReadVec3(t, "position", node.position) || !ReadVec3(t, "rotation", node.rotation) ||
      !ReadVec3(t, "scale", node.scale))
    return Fail(error, self + ": \"transform\" takes position, rotation and scale as [x, y] or [x, y, z]");
  // ReadNode sets node.prefab before it calls this, so a non-empty one marks an including entry.
  // Giving position and scale sets 4 | 16 = 20, and the included root keeps its own rotation.
  if (!node.prefab.empty()) {
    if (t.contains("position")) node.overrides |= kPosition;
    if (t.contains("rotation")) node.overrides |= kRotation;
    if (t.contains("scale")) node.overrides |= kScale;
  }
  return true;
}

// Every object of one instance, in the order they are made (a parent before its children).
struct Prefab::Plan {
  // One prefab being built inside the instance; `outer` is the frame that includes it.
  struct Frame {
    const Prefab* prefab;
    std::size_t outer;
    AssetBundle* bundle;  // where its sprites, clips and inclusions are looked up first
  };
  struct Step {
    const Node* node;
    const Node* entry;   // the including entry whose overrides apply, for the root of an included prefab
    std::size_t parent;  // index of the parent's object; none for the root
    std::size_t frame;
    std::string path;
  };
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  std::vector<Frame> frames;
  std::vector<Step> objects;
  // Steps point straight at nodes inside these prefabs, and frames hold raw bundle pointers, so
  // both lists must live until Build is done.
  std::vector<std::shared_ptr<const Prefab>> included;   // kept alive while the instance is built
  std::vector<std::shared_ptr<AssetBundle>> bundles;

  // The prefabs from the outermost to `frame`, for messages: "Game/PlayScreen > Prefabs/hud/Lanes".
  std::string ChainText(std::size_t frame) const {
    std::vector<const Prefab*> chain;
    for (std::size_t f = frame; f != kNone; f = frames[f].outer) chain.push_back(frames[f].prefab);
    std::string text;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) text += (text.empty() ? "" : " > ") + (*it)->name();
    return text;
  }
  // Counts the frame itself: the outermost prefab gives 1, one it includes gives 2. With
  // kMaxNesting at 16, a chain of 16 prefabs passes and the 17th is refused.
  std::size_t Nesting(std::size_t frame) const {
    std::size_t n = 0;
    for (std::size_t f = frame; f != kNone; f = frames[f].outer) ++n;
    return n;
  }
};

GameObject* Prefab::Instantiate(Transform* parent) const {
  Plan plan;
  std::string error;
  if (!Walk(plan, error)) {
    Log::Error("Prefab " + error);
    return nullptr;
  }
  GameObject* root = GameObject::Create(nodes_.front().name + "(Clone)", parent);
  if (root == nullptr) return nullptr;
  // Held inactive while it is built, included prefabs and all, so no component wakes before its
  // fields and every object of the tree exist.
  root->SetActive(false);
  if (!Build(plan, *root, error)) {
    // Build hangs everything it makes below root, so root is the one object to destroy here.
    Object::DestroyImmediate(root);
    Log::Error("Prefab " + error);
    return nullptr;
  }
  // Build leaves the root's active state alone; it is applied here, as the last step.
  root->SetActive(nodes_.front().active);
  return root;
}

bool Prefab::Walk(Plan& plan, std::string& error) const {
  const ContentLimits limits = ContentLimits::Current();
  // A bundle that is already gone locks to null, and lookups then go to the resources.
  plan.bundles.push_back(bundle_.lock());
  plan.frames.push_back({this, Plan::kNone, plan.bundles.back().get()});
  // A node to visit: which prefab's node, under which object, at which depth of the instance.
  struct Visit {
    const Node* node;
    std::size_t frame, parent, depth;
  };
  std::vector<Visit> visits{{&nodes_.front(), 0, Plan::kNone, 1}};
  while (!visits.empty()) {
    Visit at = visits.back();
    visits.pop_back();
    const Node* entry = nullptr;
    const std::string parentPath = at.parent == Plan::kNone ? std::string() : plan.objects[at.parent].path + "/";
    if (!at.node->prefab.empty()) {
      // An entry that includes a prefab: its root takes the entry's place.
      entry = at.node;
      const Plan::Frame outer = plan.frames[at.frame];
      const std::string where = parentPath + entry->name;
      const std::shared_ptr<Prefab> included =
          outer.bundle != nullptr && outer.bundle->KindOf(entry->prefab) == AssetKind::Prefab
              ? outer.bundle->LoadAsset<Prefab>(entry->prefab)
              : Load(entry->prefab);
      if (included == nullptr)
        return Fail(error, plan.ChainText(at.frame) + " > " + entry->prefab + ": " + where +
                               ": the prefab cannot be loaded");
      bool cycle = false;
      // Only the chain of including frames is compared, not every prefab met so far. A including B
      // twice side by side is fine; A including B including A is a cycle.
      for (std::size_t f = at.frame; f != Plan::kNone; f = plan.frames[f].outer)
        cycle = cycle || plan.frames[f].prefab->SameSource(*included);
      plan.included.push_back(included);
      plan.bundles.push_back(included->bundle_.lock());
      // The frame is added before the cycle and nesting tests so that ChainText ends with the
      // prefab that broke the rule.
      plan.frames.push_back({included.get(), at.frame, plan.bundles.back().get()});
      at.frame = plan.frames.size() - 1;
      if (cycle) return Fail(error, plan.ChainText(at.frame) + ": " + where + ": the prefabs include each other");
      if (plan.Nesting(at.frame) > kMaxNesting)
        return Fail(error, plan.ChainText(at.frame) + ": " + where + ": prefabs included more than " +
                               std::to_string(kMaxNesting) + " deep");
      // One replacement is enough, since ReadNode refuses a root that includes a prefab. The depth
      // stays that of the entry, because the included root adds no level of its own.
      at.node = &included->nodes_.front();
    }
    const std::string& name = entry != nullptr && (entry->overrides & kName) != 0 ? entry->name : at.node->name;
    const std::string path = parentPath + name;
    if (at.depth > limits.prefabMaxDepth)
      return Fail(error, plan.ChainText(at.frame) + ": " + path + ": objects nest more than " +
                             std::string(ContentLimits::kPrefabMaxDepthKey) + " (" +
                             std::to_string(limits.prefabMaxDepth) + ") deep");
    if (plan.objects.size() >= limits.prefabMaxObjects)
      return Fail(error, plan.ChainText(at.frame) + ": " + path + ": the instance makes more than " +
                             std::string(ContentLimits::kPrefabMaxObjectsKey) + " (" +
                             std::to_string(limits.prefabMaxObjects) + ") objects");
    // A parent is listed before its children are queued, so its index is always lower than theirs.
    // Build depends on this when it looks up made[o.parent].
    plan.objects.push_back({at.node, entry, at.parent, at.frame, path});
    // After an inclusion at.frame is the new frame, so the children come from the included
    // prefab's nodes_, not from the including one's.
    const Prefab* owner = plan.frames[at.frame].prefab;
    const std::size_t self = plan.objects.size() - 1;
    // Pushed last child first, so objects are made in the order they are written.
    for (std::size_t i = at.node->childCount; i-- > 0;)
      visits.push_back({&owner->nodes_[at.node->firstChild + i], at.frame, self, at.depth + 1});
  }
  return true;
}

// On failure the objects made so far stay under root; Instantiate removes them.
bool Prefab::Build(const Plan& plan, GameObject& root, std::string& error) const {
  std::vector<GameObject*> made(plan.objects.size(), nullptr);
  for (std::size_t i = 0; i < plan.objects.size(); ++i) {
    const Plan::Step& o = plan.objects[i];
    const Node& node = *o.node;
    const unsigned overrides = o.entry != nullptr ? o.entry->overrides : 0;
    GameObject* object = &root;
    if (o.parent != Plan::kNone) {
      // Names cannot contain '/', so the last part of the path is the object's name, with any
      // override already applied by Walk.
      const std::string name = o.path.substr(o.path.find_last_of('/') + 1);
      object = GameObject::Create(name, made[o.parent]->transform());
      if (object == nullptr)
        return Fail(error, plan.ChainText(o.frame) + ": " + plan.objects[o.parent].path + ": cannot create " + name);
      object->SetActive((overrides & kActive) != 0 ? o.entry->active : node.active);
    }
    made[i] = object;
    Transform* t = object->transform();
    t->localPosition = (overrides & kPosition) != 0 ? o.entry->position : node.position;
    t->localEulerAngles = (overrides & kRotation) != 0 ? o.entry->rotation : node.rotation;
    t->localScale = (overrides & kScale) != 0 ? o.entry->scale : node.scale;
    for (const ComponentSpec& spec : node.components) {
      // The bundle is that of the prefab which holds the node, so an included prefab finds its
      // sprites in its own bundle first.
      PrefabFields fields(spec.fields, plan.frames[o.frame].bundle, spec.type + " on " + o.path);
      Component* component = ComponentRegistry::Find(spec.type)(*object, fields);
      bool enabled = true;
      // Read here for every component, which also keeps "enabled" out of the Unread warnings
      // below.
      fields.Read("enabled", enabled);
      // A null component counts as a failure even if no field was refused. Past the next check
      // component is therefore not null.
      if (component == nullptr && fields.ok()) fields.Fail("its factory built nothing");
      if (!fields.ok()) return Fail(error, plan.ChainText(o.frame) + ": " + fields.error());
      if (!enabled) component->SetEnabled(false);
      for (const std::string& key : fields.Unread())
        Log::Warning("Prefab " + plan.ChainText(o.frame) + ": " + fields.where() + " ignores the field \"" + key +
                     "\"");
    }
  }
  return true;
}

// The name test also catches a second Prefab object read from the same source. Two weak pointers
// of which neither comes before the other share an owner; this holds for expired bundles too, and
// two empty ones compare as equal, which covers prefabs from resources.
bool Prefab::SameSource(const Prefab& other) const {
  // One prefab, or the same name read from the same place (the resources, or one bundle).
  return this == &other || (name_ == other.name_ && !bundle_.owner_before(other.bundle_) &&
                            !other.bundle_.owner_before(bundle_));
}

// Prefabs still held elsewhere live on through their shared pointers; the next Load of a path
// reads its file anew.
void Prefab::ResetClassState() { Loaded().clear(); }

}  // namespace engine
