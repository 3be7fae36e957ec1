#pragma once
// Plays the states of an animation controller on its object: sets the sprite of the object's
// SpriteRenderer or UI Image from frame states, and drives the properties of property tracks.
// Layers above 0 override the ones below by their weight: a frame comes from the highest layer of
// weight above 0 that shows one; a property is set by the lowest layer that animates it, and each
// layer above that animates it too blends its value in by its weight. Animators advance once per
// frame, after Update and the routines and before LateUpdate, by the scaled frame time times
// `speed`; a state played during a frame is drawn advanced by that frame's step. Per frame an
// animator allocates nothing.
//
// Playing the state already playing on a layer continues it; give a normalized time to restart
// or jump. Play takes effect at once: the state record read right after names the new state.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Weak.h"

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
  Animator() = default;
  /// A copy for Instantiate: the same controller, states and times; its tracks find the objects of
  /// its own tree again.
  Animator(const Animator& other);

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
  /// Layer 0 always plays at full weight: setting it does nothing and it reads 1.
  void SetLayerWeight(int layer, float weight);
  float GetLayerWeight(int layer) const;

  /// Advances every layer by `seconds` (scaled by `speed`) and applies the frame; the engine's
  /// animation step calls it, tests may too. A state that ends with an exit goes on in the exit
  /// state by the time left over.
  void Step(float seconds);
  /// Steps every enabled animator on an active object by `seconds` (the frame system's work).
  static void StepAll(float seconds);
  /// Adds StepAll with the frame's scaled time to the Animation phase (the installer of
  /// EngineSystem::Animation).
  static void InstallFrameSystem();
  /// Forgets the list of enabled animators (a class-wide reset).
  static void ResetClassState();

  /// The prefab factory ({"controller": NAME, "speed": 1}); defined with the prefab reader in
  /// engine/assets, which stands above this module.
  static Component* FromPrefab(GameObject& object, class PrefabFields& fields);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct LayerPlay {
    int state = -1;
    double time = 0;  ///< seconds into the state, at speed 1
    float weight = 1;
  };
  /// The value a binding takes this frame, and the object it was found on.
  struct BindingPlay {
    Weak<GameObject> target;
    std::array<float, 4> value{};
    bool set = false;
    bool warned = false;
  };
  void PlayAt(std::int32_t stateHash, int layer, const float* normalizedTime, std::string_view name);
  void Apply();
  void ApplyBinding(const AnimationBinding& binding, BindingPlay& play);
  /// True the first time for `key` (a state hash, or 0 for a missing layer).
  bool FirstWarning(std::int32_t key);
  /// "Animator on <object> (<controller>)", for warnings.
  std::string Who() const;

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<LayerPlay> layers_;
  std::vector<BindingPlay> bindings_;
  std::vector<std::int32_t> warned_;  ///< what a warning was given for (state hashes, bad layers)
  int listIndex_ = -1;                ///< place in the list of enabled animators, or -1
};

}  // namespace engine
