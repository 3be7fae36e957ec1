#pragma once
// Plays the states of an animation controller on its object: sets the sprite of the object's
// SpriteRenderer or UI Image from frame states, and drives the properties of property tracks.
// Layers above 0 override the ones below by their weight (a frame comes from the highest layer of
// weight above 0 that shows one; properties blend by weight). Animators advance once per frame,
// after Update and the routines and before LateUpdate, by the scaled frame time times `speed`.
//
// Playing the state already playing on a layer continues it; give a normalized time to restart
// or jump. Play takes effect at once: the state record read right after names the new state.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"

namespace engine {

/// The current state of a layer, as read by GetCurrentAnimatorStateInfo (valid until the next
/// Play or frame step; `name` points into the controller).
struct AnimatorStateInfo {
  std::int32_t nameHash = 0;
  std::string_view name;
  float normalizedTime = 0;  ///< 0 at the start, 1 after one play-through; keeps growing while it loops
  float length = 0;          ///< seconds at speed 1
  bool loop = false;

  bool IsName(std::string_view stateName) const { return nameHash == AnimatorStringToHash(stateName); }
};

class Animator : public Component {
 public:
  /// The controller played; changing it starts every layer in its default state.
  const std::shared_ptr<const AnimatorController>& runtimeAnimatorController() const { return controller_; }
  void SetController(std::shared_ptr<const AnimatorController> controller);
  /// True while a controller is assigned.
  bool hasController() const { return controller_ != nullptr; }

  /// Playback speed multiplier of every layer (0 holds the current frame).
  float speed = 1;

  /// Plays a state on a layer. Without `normalizedTime`, the state already playing continues;
  /// with one, the state (re)starts there. A state the layer lacks is ignored (warning once).
  void Play(std::string_view state, int layer = 0);
  void Play(std::string_view state, int layer, float normalizedTime);
  void Play(std::int32_t stateHash, int layer, float normalizedTime);

  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  /// True when the controller has that state on the layer.
  bool HasState(int layer, std::int32_t stateHash) const;
  int layerCount() const;
  void SetLayerWeight(int layer, float weight);
  float GetLayerWeight(int layer) const;

  /// Advances every layer by `seconds` (scaled by `speed`) and applies the frame; the engine's
  /// animation step calls it, tests may too.
  void Step(float seconds);

  static Component* FromPrefab(GameObject& object, class PrefabFields& fields);

 private:
  struct LayerPlay {
    int state = -1;
    float time = 0;  ///< seconds into the state, at speed 1
    float weight = 1;
  };
  std::shared_ptr<const AnimatorController> controller_;
  std::vector<LayerPlay> layers_;
};

}  // namespace engine
