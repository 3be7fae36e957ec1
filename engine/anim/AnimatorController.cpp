/*
 * Turns the JSON text of an animation controller into the immutable object that animators share.
 * Parse hands the text to a Reader, which goes from layers to states to tracks; a mistake met at
 * any depth is thrown as a ParseError and comes back from Parse as an Error naming the spot. On
 * the way names become numbers: exits and defaults become state indices, and each track gets an
 * index into one binding list kept for the whole controller. Load puts a cache keyed by resource
 * path in front of Parse, and ResetClassState empties it.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <map>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteCache.h"

namespace engine {
namespace {

using nlohmann::json;

/// A state that has neither frames, tracks nor a length lasts one frame at 60 frames a second.
constexpr float kEmptyStateLength = 1.0f / 60;

/// Thrown inside this file only, to unwind a deep read; Parse turns it into an error value.
struct ParseError {
  std::string message;
};

[[noreturn]] void Fail(std::string message) { throw ParseError{std::move(message)}; }

// Ties the word a track writes as "property" to its enum value and to the count of numbers in its
// keys. Track checks keys against that count, and AnimationKey::value has room for 4.
struct NamedProperty {
  std::string_view word;
  AnimatedProperty property;
  std::size_t size;  // numbers in a key's value
};
constexpr NamedProperty kProperties[] = {
    {"position", AnimatedProperty::Position, 3}, {"scale", AnimatedProperty::Scale, 3},
    {"rotation", AnimatedProperty::Rotation, 3}, {"alpha", AnimatedProperty::Alpha, 1},
    {"color", AnimatedProperty::Color, 4},
};

/// Reads the controller; `where` grows as the read goes deeper, so a failure says where it is.
class Reader {
 public:
  Reader(std::string controller, const SpriteLookup& sprites) : controller_(std::move(controller)), sprites_(sprites) {}

  // Fills `bindings` as a side effect of reading the layers. All layers get the same list, which
  // is how a track on layer 1 shares its binding index with a track on layer 0 of equal path and
  // property.
  std::vector<AnimatorLayer> Layers(const json& root, std::vector<AnimationBinding>& bindings) {
    const json& layers = Member(root, "layers", "the controller");
    if (!layers.is_array() || layers.empty()) Fail(At("the controller") + ": \"layers\" is not a list of layers");
    std::vector<AnimatorLayer> out;
    for (std::size_t i = 0; i < layers.size(); ++i) out.push_back(Layer(layers[i], i, bindings));
    return out;
  }

 private:
  std::string At(const std::string& where) const { return "Animation controller " + controller_ + ", " + where; }

  const json& Member(const json& object, const char* key, const std::string& where) {
    if (!object.is_object()) Fail(At(where) + ": not a JSON object");
    const auto it = object.find(key);
    if (it == object.end()) Fail(At(where) + ": no \"" + key + "\"");
    return *it;
  }

  // The fallback covers an absent key only: a key that is there with another type, null included,
  // fails. Number and Flag work the same way. Callers check first that `object` is a JSON object.
  std::string String(const json& object, const char* key, const std::string& where, std::string fallback) {
    const auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (!it->is_string()) Fail(At(where) + ": \"" + key + "\" is not a string");
    return it->get<std::string>();
  }

  float Number(const json& object, const char* key, const std::string& where, float fallback) {
    const auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (!it->is_number()) Fail(At(where) + ": \"" + key + "\" is not a number");
    return it->get<float>();
  }

  bool Flag(const json& object, const char* key, const std::string& where, bool fallback) {
    const auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (!it->is_boolean()) Fail(At(where) + ": \"" + key + "\" is not true or false");
    return it->get<bool>();
  }

  // Works in two passes, since an exit or the default may name a state that stands later in the
  // list: first every state is read, then names are turned into indices.
  AnimatorLayer Layer(const json& value, std::size_t index, std::vector<AnimationBinding>& bindings) {
    std::string where = "layer " + std::to_string(index);
    if (!value.is_object()) Fail(At(where) + ": not a JSON object");
    AnimatorLayer layer;
    layer.name = String(value, "name", where, "Layer " + std::to_string(index));
    where = "layer " + layer.name;
    // Layer 0 is at full weight whatever its "weight" says; the key is not read there.
    layer.defaultWeight = index == 0 ? 1.0f : Number(value, "weight", where, 1.0f);
    const json& states = Member(value, "states", where);
    if (!states.is_array() || states.empty()) Fail(At(where) + ": \"states\" is not a list of states");

    std::vector<std::string> exits;  // the exit named by each state, resolved once all are read
    // emplace_back adds an empty string and hands State a reference to it, which keeps exits[i] in
    // line with states[i]. State is done with the reference before the next emplace_back can move
    // the strings.
    for (const json& s : states) layer.states.push_back(State(s, where, bindings, exits.emplace_back()));
    // Compares each pair once. Hashes must be unique in a layer because Find returns the first
    // match, so the later of two equal ones could not be reached. Names go first, as equal names
    // have equal hashes too.
    for (std::size_t i = 0; i < layer.states.size(); ++i)
      for (std::size_t j = 0; j < i; ++j) {
        if (layer.states[i].name == layer.states[j].name)
          Fail(At(where) + ": two states are named \"" + layer.states[i].name + "\"");
        if (layer.states[i].nameHash == layer.states[j].nameHash)
          Fail(At(where) + ": the states \"" + layer.states[j].name + "\" and \"" + layer.states[i].name +
               "\" have the same hash; rename one");
      }

    const std::string fallback = String(value, "default", where, layer.states.front().name);
    layer.defaultState = layer.Find(AnimatorStringToHash(fallback));
    if (layer.defaultState < 0) Fail(At(where) + ": the default state \"" + fallback + "\" is not a state of the layer");
    for (std::size_t i = 0; i < layer.states.size(); ++i) {
      if (exits[i].empty()) continue;
      int exit = layer.Find(AnimatorStringToHash(exits[i]));
      // The word "default" is tried only after the lookup fails, so a state really named "default"
      // takes precedence over the layer's default state.
      if (exit < 0 && exits[i] == "default") exit = layer.defaultState;
      if (exit < 0)
        Fail(At(where + ", state " + layer.states[i].name) + ": the exit \"" + exits[i] +
             "\" is not a state of the layer");
      layer.states[i].exitState = exit;
    }
    return layer;
  }

  AnimatorState State(const json& value, const std::string& layerWhere, std::vector<AnimationBinding>& bindings,
                      std::string& exit) {
    if (!value.is_object()) Fail(At(layerWhere) + ": a state is not a JSON object");
    AnimatorState state;
    const json& name = Member(value, "name", layerWhere + ", a state");
    if (!name.is_string() || name.get<std::string>().empty())
      Fail(At(layerWhere) + ": a state's \"name\" is not a name");
    state.name = name.get<std::string>();
    state.nameHash = AnimatorStringToHash(state.name);
    const std::string where = layerWhere + ", state " + state.name;
    state.loop = Flag(value, "loop", where, false);
    exit = String(value, "exit", where, "");
    state.exitTime = Number(value, "exitTime", where, 1.0f);
    if (state.exitTime < 0) Fail(At(where) + ": \"exitTime\" is below 0");

    if (const auto frames = value.find("frames"); frames != value.end()) {
      if (!frames->is_array()) Fail(At(where) + ": \"frames\" is not a list of sprite names");
      for (const json& frame : *frames) {
        if (!frame.is_string()) Fail(At(where) + ": a frame is not a sprite name");
        const std::string sprite = frame.get<std::string>();
        // Sprites are resolved while parsing, so a finished state holds them ready and one missing
        // sprite fails the whole controller. An empty lookup falls back to SpriteCache.
        auto found = sprites_ ? sprites_(sprite) : SpriteCache::GetSprite(sprite);
        if (!found) Fail(At(where) + ": no sprite " + sprite);
        state.frames.push_back(std::move(found));
      }
    }
    float lastKey = 0;
    if (const auto tracks = value.find("tracks"); tracks != value.end()) {
      if (!tracks->is_array()) Fail(At(where) + ": \"tracks\" is not a list of tracks");
      for (const json& t : *tracks) {
        state.tracks.push_back(Track(t, where, bindings));
        lastKey = std::max(lastKey, state.tracks.back().keys.back().time);
      }
    }

    const float fps = Number(value, "fps", where, 12.0f);
    if (!state.frames.empty() && !(fps > 0)) Fail(At(where) + ": \"fps\" is not above 0");
    // Picks the length in this order: an explicit "length", then frames over rate, then the last
    // key. Two frames at 12 fps last 2 / 12 = 0.167 s; keys up to 0.25 s without frames last 0.25
    // s. Frames decide even when a key lies later.
    if (value.contains("length")) {
      state.length = Number(value, "length", where, 0.0f);
      if (!(state.length > 0)) Fail(At(where) + ": \"length\" is not above 0");
      if (state.length < lastKey) Fail(At(where) + ": \"length\" is shorter than its last key");
    } else if (!state.frames.empty()) {
      state.length = static_cast<float>(state.frames.size()) / fps;
    } else {
      state.length = lastKey;
    }
    // Reached by a state with nothing in it and by one whose keys all stand at 0 seconds. It keeps
    // the rule that a length is never 0.
    if (state.length <= 0) state.length = kEmptyStateLength;
    return state;
  }

  AnimationTrack Track(const json& value, const std::string& stateWhere, std::vector<AnimationBinding>& bindings) {
    if (!value.is_object()) Fail(At(stateWhere) + ": a track is not a JSON object");
    AnimationTrack track;
    track.path = String(value, "path", stateWhere + ", a track", "");
    const std::string where = stateWhere + ", track " + (track.path.empty() ? "of the object" : track.path);
    const std::string word = String(value, "property", where, "");
    const NamedProperty* named = nullptr;
    for (const NamedProperty& p : kProperties)
      if (p.word == word) named = &p;
    if (named == nullptr)
      Fail(At(where) + ": the property \"" + word + "\" is none of position, scale, rotation, alpha, color");
    track.property = named->property;
    const std::string keyWhere = where + " (" + word + ")";

    const json& keys = Member(value, "keys", keyWhere);
    if (!keys.is_array() || keys.empty()) Fail(At(keyWhere) + ": \"keys\" is not a list of [seconds, value]");
    for (const json& k : keys) {
      if (!k.is_array() || k.size() != 2 || !k[0].is_number())
        Fail(At(keyWhere) + ": a key is not [seconds, value]");
      AnimationKey key;
      key.time = k[0].get<float>();
      if (key.time < 0) Fail(At(keyWhere) + ": a key's time is below 0");
      // Equal times pass and make a sudden step: with two keys at 0.5 s between others, valued 1
      // and then 3, Sample nears 1 just before 0.5 and gives 3 at 0.5.
      if (!track.keys.empty() && key.time < track.keys.back().time) Fail(At(keyWhere) + ": the keys are not in time order");
      const json& v = k[1];
      if (named->size == 1) {
        if (!v.is_number()) Fail(At(keyWhere) + ": a key's value is not one number");
        key.value[0] = v.get<float>();
      } else {
        // A colour may leave out its alpha (opaque).
        const bool fits = v.is_array() && (v.size() == named->size || (named->size == 4 && v.size() == 3)) &&
                          std::all_of(v.begin(), v.end(), [](const json& n) { return n.is_number(); });
        if (!fits) Fail(At(keyWhere) + ": a key's value is not " + std::to_string(named->size) + " numbers");
        // Set before the copy, so [0.2, 0.4, 0.6] becomes {0.2, 0.4, 0.6, 1}, while a fourth
        // number overwrites the 1.
        key.value[3] = 1;
        for (std::size_t i = 0; i < v.size(); ++i) key.value[i] = v[i].get<float>();
      }
      track.keys.push_back(key);
    }

    const auto same = [&](const AnimationBinding& b) { return b.path == track.path && b.property == track.property; };
    const auto found = std::find_if(bindings.begin(), bindings.end(), same);
    // For a new pair `found` is the end, so the index equals the size before the push: with 2
    // bindings the track gets 2, which is where push_back puts the new one. `found` is not used
    // after the push, which may move the elements.
    track.binding = static_cast<int>(found - bindings.begin());
    if (found == bindings.end()) bindings.push_back({track.path, track.property});
    return track;
  }

  std::string controller_;
  const SpriteLookup& sprites_;
};

// Controllers by full resource path; a null value records a failed load. std::less<> lets Load
// search with a string_view without building a string.
std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>>& Cache() {
  static std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> cache;
  return cache;
}

}  // namespace

std::int32_t AnimatorStringToHash(std::string_view name) {
  // FNV-1a over the bytes of the name: the same number on every run and build.
  std::uint32_t hash = 2166136261u;
  for (const char c : name) {
    // The cast makes bytes from 0x80 up hash alike where char is signed; without it 0xC3 would be
    // extended to 0xFFFFFFC3 and flip the upper bits as well.
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return static_cast<std::int32_t>(hash);
}

// Needs at least one key, as every parsed track has. With 1 at 0 s and 1.25 at 0.08 s, 0.04 s
// gives t = 0.5 and so 1.125. The numbers are blended one by one, so a rotation from 350 to 10
// passes through 180.
std::array<float, 4> AnimationTrack::Sample(float seconds) const {
  if (seconds <= keys.front().time) return keys.front().value;
  if (seconds >= keys.back().time) return keys.back().value;
  const auto after = std::upper_bound(keys.begin(), keys.end(), seconds,
                                      [](float t, const AnimationKey& k) { return t < k.time; });
  const AnimationKey& b = *after;
  const AnimationKey& a = *(after - 1);
  // The divisor is above 0 even among keys of equal time, since upper_bound leaves a.time <=
  // seconds < b.time.
  const float t = (seconds - a.time) / (b.time - a.time);
  std::array<float, 4> out;
  for (std::size_t i = 0; i < 4; ++i) out[i] = LerpUnclamped(a.value[i], b.value[i], t);
  return out;
}

int AnimatorLayer::Find(std::int32_t nameHash) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].nameHash == nameHash) return static_cast<int>(i);
  return -1;
}

Result<std::shared_ptr<const AnimatorController>> AnimatorController::Parse(std::string_view text, std::string name,
                                                                            const SpriteLookup& sprites) {
  const json root = json::parse(text, nullptr, false);
  // The caller's name wins; the JSON's own is used only when none is given. Text that failed to
  // parse is a discarded value, not an object, so it skips this and meets its error below.
  if (name.empty() && root.is_object()) {
    const auto own = root.find("name");
    if (own != root.end() && own->is_string()) name = own->get<std::string>();
  }
  if (root.is_discarded()) return Error{"Animation controller " + name + ": not valid JSON"};
  try {
    auto controller = std::make_shared<AnimatorController>();
    Reader reader(name, sprites);
    controller->layers_ = reader.Layers(root, controller->bindings_);
    controller->name_ = std::move(name);
    return std::shared_ptr<const AnimatorController>(std::move(controller));
  } catch (const ParseError& e) {
    return Error{e.message};
  }
}

// The whole path is the cache key, while the controller is named by its last part:
// "UI/hero/heroCar_sprite" gives "heroCar_sprite". As that name is passed to Parse, the JSON's own
// "name" is not used.
std::shared_ptr<const AnimatorController> AnimatorController::Load(std::string_view path) {
  auto& cache = Cache();
  // A hit may be a remembered failure, so a missing controller warns on the first call only.
  if (const auto it = cache.find(path); it != cache.end()) return it->second;
  std::shared_ptr<const AnimatorController> controller;
  static constexpr std::string_view kExtension[] = {".controller"};
  if (const auto bytes = Resources::LoadBytes(path, kExtension)) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    auto parsed = Parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                        std::string(name));
    if (parsed) {
      controller = std::move(parsed).value();
    } else {
      Log::Warning(parsed.error().Message() + " (" + std::string(path) + ".controller)");
    }
  } else {
    Log::Warning("No animation controller " + std::string(path) + ".controller");
  }
  cache.emplace(std::string(path), controller);  // a miss is remembered too, until the reset
  return controller;
}

// Controllers still held elsewhere live on, so a later Load of the same path gives a second,
// separate object.
void AnimatorController::ResetClassState() { Cache().clear(); }

std::vector<std::string> AnimatorController::SheetsNamedIn(std::string_view json) {
  std::vector<std::string> sheets;
  const nlohmann::json root = nlohmann::json::parse(json, nullptr, false);
  // Every "frames" list at any depth (states, and whatever nests states).
  auto walk = [&sheets](const nlohmann::json& node, auto& self) -> void {
    if (node.is_object()) {
      for (auto it = node.begin(); it != node.end(); ++it) {
        if (it.key() == "frames" && it->is_array()) {
          for (const nlohmann::json& frame : *it) {
            if (!frame.is_string()) continue;
            const std::string& text = frame.get_ref<const std::string&>();
            const std::size_t hash = text.find('#');
            // A name without '#' is a plain resource path, and one that starts with '#' names no
            // sheet. "Chars/hero#idle_0" gives "Chars/hero".
            if (hash == std::string::npos || hash == 0) continue;
            std::string sheet = text.substr(0, hash);
            if (std::find(sheets.begin(), sheets.end(), sheet) == sheets.end()) sheets.push_back(std::move(sheet));
          }
        } else {
          self(*it, self);
        }
      }
    } else if (node.is_array()) {
      for (const nlohmann::json& item : node) self(item, self);
    }
  };
  if (!root.is_discarded()) walk(root, walk);
  return sheets;
}

bool AnimatorController::HasState(int layer, std::int32_t nameHash) const {
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return false;
  return layers_[static_cast<std::size_t>(layer)].Find(nameHash) >= 0;
}

}  // namespace engine
