#pragma once
// An animation controller: immutable data that animators play. Named states on layers; a state is
// either frames at a rate (sprites set on the animated object) or tracks of properties (local
// position, scale, rotation, alpha, colour) of the object or a child, or both; it loops or exits
// to another state once it has played through.
//
// On disk a controller is JSON, as a resource "<path>.controller" or a bundle asset of kind
// "controller" named by the controller's name:
//
//   {"name": "heroCar_sprite",
//    "layers": [
//      {"name": "Base", "weight": 1, "default": "HERO_NOTE_Idle",
//       "states": [
//         {"name": "HERO_NOTE_Idle", "fps": 12, "loop": true,
//          "frames": ["Chars/hero#idle_0", "Chars/hero#idle_1"]},
//         {"name": "HERO_NOTE_Left", "fps": 12, "frames": ["Chars/hero#left_0"], "exit": "HERO_NOTE_Idle"},
//         {"name": "short", "length": 0.25, "exit": "default",
//          "tracks": [{"path": "", "property": "scale",
//                      "keys": [[0, [1, 1, 1]], [0.08, [1.25, 1.25, 1]], [0.25, [1, 1, 1]]]}]}]}]}
//
// A state's length is its frame count / fps ("fps" defaults to 12), or its "length" in seconds
// when given (at least the last key's time), or else its last key's time. "loop" defaults to
// false; "exit" names a state of the same layer taken when normalized time reaches "exitTime"
// (default 1) of a state that does not loop. A frame names a sprite: "sheet#frame" or a resource
// path, looked up in the controller's bundle first. Track properties: "position", "scale",
// "rotation" (local, three numbers), "alpha" (one number), "color" (four; three leave alpha at 1);
// "path" is a child path from the animated object ("" for itself). Keys are [seconds, value],
// linearly interpolated, held before the first and after the last.
// docs/content.md ("Animation controllers") gives every field with its default.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace engine {

struct Sprite;

/// The hash animators use for state names (stable across runs and builds).
std::int32_t AnimatorStringToHash(std::string_view name);

enum class AnimatedProperty { Position, Scale, Rotation, Alpha, Color };

struct AnimationKey {
  float time = 0;  ///< seconds from the start of the state
  std::array<float, 4> value{};  ///< x, y, z for vectors, x for alpha, r, g, b, a for colour
};

struct AnimationTrack {
  std::string path;  ///< child path from the animated object; empty for the object itself
  AnimatedProperty property = AnimatedProperty::Scale;
  std::vector<AnimationKey> keys;  ///< in time order, at least one
  int binding = 0;  ///< index in the controller's bindings() of this path and property

  /// The value at `seconds` into the state.
  std::array<float, 4> Sample(float seconds) const;
};

/// One property of one object that tracks animate; tracks of any layer on the same path and
/// property share it, so layers blend into one value.
struct AnimationBinding {
  std::string path;
  AnimatedProperty property = AnimatedProperty::Scale;
};

struct AnimatorState {
  std::string name;
  std::int32_t nameHash = 0;
  float length = 0;  ///< seconds at speed 1; never 0 (an empty state lasts one frame of 1/60 s)
  bool loop = false;
  std::vector<std::shared_ptr<Sprite>> frames;  ///< shown in order over the length
  std::vector<AnimationTrack> tracks;
  int exitState = -1;  ///< index in the layer's states, or -1
  float exitTime = 1;  ///< normalized time at which the exit is taken
};

struct AnimatorLayer {
  std::string name;
  float defaultWeight = 1;  ///< layer 0 is always at full weight
  int defaultState = 0;     ///< index of the state a fresh animator starts in
  std::vector<AnimatorState> states;

  /// Index of the state with that hash, or -1.
  int Find(std::int32_t nameHash) const;
};

/// Finds the sprite a frame names (null when there is none). Bundles pass one that looks in the
/// bundle first (AssetBundle::LoadAsset<AnimatorController>); the default reads the resources.
using SpriteLookup = std::function<std::shared_ptr<Sprite>(std::string_view name)>;

class AnimatorController {
 public:
  /// Reads a controller from JSON, finding frames through `sprites` (empty: the resources).
  /// `name` is the controller's name (empty: the JSON's "name"). An error names the controller
  /// and what is wrong (a missing sprite, an unknown exit, ...).
  static Result<std::shared_ptr<const AnimatorController>> Parse(std::string_view json, std::string name,
                                                                 const SpriteLookup& sprites = {});
  /// The controller at a resource path ("UIPanel/SkinPanel/skin/hero/heroCar/heroCar_sprite"),
  /// read once and shared; null, with a warning, when it is missing or malformed.
  static std::shared_ptr<const AnimatorController> Load(std::string_view path);
  /// Forgets the controllers read from resources (a class-wide reset).
  static void ResetClassState();
  /// The sprite sheets a controller's JSON takes frames from (the part of each "sheet#frame" frame
  /// before '#'), each once, in order of first mention; nothing for JSON that is not a controller.
  static std::vector<std::string> SheetsNamedIn(std::string_view json);

  /// The controller's own name (the asset name; the trailing-character rules of the stages cut it).
  const std::string& name() const { return name_; }
  const std::vector<AnimatorLayer>& layers() const { return layers_; }
  /// Every path and property some track animates (AnimationTrack::binding indexes it).
  const std::vector<AnimationBinding>& bindings() const { return bindings_; }
  /// True when the layer has a state of that hash.
  bool HasState(int layer, std::int32_t nameHash) const;

 private:
  std::string name_;
  std::vector<AnimatorLayer> layers_;
  std::vector<AnimationBinding> bindings_;
};

}  // namespace engine
