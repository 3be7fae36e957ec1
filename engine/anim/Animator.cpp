/*
 * Plays an AnimatorController's states on a game object and its children. The Play overloads only
 * set a layer's state and time; once a frame StepAll goes through the enabled animators, Step
 * moves the time on and takes exits, and Apply samples the tracks, blends the layers and writes
 * transforms, sprites and colours. layers_ and bindings_ run parallel to the controller's own
 * lists, so one index serves both. OnEnable and OnDisable keep the static list that StepAll walks.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace engine {
namespace {

/// Exits taken in one step at most (a chain of short states under a long step goes on next frame).
constexpr int kMaxExitsPerStep = 16;
/// Warning keys for what is not a state hash.
constexpr std::int32_t kNoSuchLayer = 0;

/// An enabled animator: the pointer keeps the list's indexes right until its OnDisable (or the
/// reset, for objects freed without hooks); the handle tells whether it may still be stepped.
struct Listed {
  Animator* animator;
  Weak<Animator> handle;
};

std::vector<Listed>& Enabled() {
  static std::vector<Listed> animators;
  return animators;
}

int systemId = 0;

/// Seconds into one play-through: a loop wraps, anything else holds at its ends.
float LocalTime(const AnimatorState& state, double time) {
  if (state.loop) {
    // With length 2, time 5 gives 1. fmod keeps the sign of the time, so -0.5 stays -0.5 and the
    // next line lifts it to 1.5.
    double t = std::fmod(time, static_cast<double>(state.length));
    if (t < 0) t += state.length;
    return static_cast<float>(t);
  }
  return static_cast<float>(std::clamp(time, 0.0, static_cast<double>(state.length)));
}

// The frames share the length evenly: with four over a length of 2, local 0.6 gives 1.2, so frame
// 1, and the held end gives 4, clamped to 3. The list must not be empty, which Apply checks.
const std::shared_ptr<Sprite>& FrameAt(const AnimatorState& state, float local) {
  const int count = static_cast<int>(state.frames.size());
  const int index = std::clamp(static_cast<int>(local / state.length * static_cast<float>(count)), 0, count - 1);
  return state.frames[static_cast<std::size_t>(index)];
}

}  // namespace

// The copy goes on from the same states and times, but its bindings start blank at the same count:
// cached targets belong to the source's children, and the copy must find its own.
Animator::Animator(const Animator& other)
    : Component(other),
      speed(other.speed),
      controller_(other.controller_),
      layers_(other.layers_),
      bindings_(other.bindings_.size()) {}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  // Setting the same controller again leaves the playing states alone instead of restarting them.
  if (controller == controller_) return;
  controller_ = std::move(controller);
  // Cleared first because resize alone would keep old entries, with the times and targets of the
  // previous controller.
  layers_.clear();
  bindings_.clear();
  warned_.clear();
  if (!controller_) return;
  const auto& layers = controller_->layers();
  layers_.resize(layers.size());
  for (std::size_t i = 0; i < layers.size(); ++i) {
    layers_[i].state = layers[i].defaultState;
    layers_[i].weight = i == 0 ? 1.0f : layers[i].defaultWeight;
  }
  bindings_.resize(controller_->bindings().size());
}

void Animator::Play(std::string_view state, int layer) { PlayAt(AnimatorStringToHash(state), layer, nullptr, state); }

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
  PlayAt(AnimatorStringToHash(state), layer, &normalizedTime, state);
}

void Animator::Play(std::int32_t stateHash, int layer, float normalizedTime) {
  PlayAt(stateHash, layer, &normalizedTime, {});
}

void Animator::PlayAt(std::int32_t stateHash, int layer, const float* normalizedTime, std::string_view name) {
  if (!controller_) return;
  if (layer < 0 || layer >= layerCount()) {
    // One key stands for every bad layer number, so only the first of them is logged.
    if (FirstWarning(kNoSuchLayer)) Log::Warning(Who() + " has no layer " + std::to_string(layer));
    return;
  }
  const AnimatorLayer& data = controller_->layers()[static_cast<std::size_t>(layer)];
  const int index = data.Find(stateHash);
  if (index < 0) {
    if (FirstWarning(stateHash))
      Log::Warning(Who() + " has no state " +
                   (name.empty() ? "of hash " + std::to_string(stateHash) : std::string(name)) + " on layer " +
                   std::to_string(layer));
    return;
  }
  // Only the play position changes here; the next Step writes what it shows.
  LayerPlay& play = layers_[static_cast<std::size_t>(layer)];
  if (normalizedTime == nullptr && play.state == index) return;  // the state playing continues
  play.state = index;
  // Normalized time counts play-throughs: 0.5 in a state of length 2 starts at 1 second, and null
  // starts at 0.
  play.time = static_cast<double>(normalizedTime ? *normalizedTime : 0.0f) *
              data.states[static_cast<std::size_t>(index)].length;
}

// The key holds no layer, so a state missing on two layers is logged once. SetController empties
// the list, so warnings can show again for a new controller.
bool Animator::FirstWarning(std::int32_t key) {
  if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return false;
  warned_.push_back(key);
  return true;
}

std::string Animator::Who() const {
  return "Animator on " + (gameObject() ? gameObject()->name() : std::string("a removed object")) + " (" +
         (controller_ ? controller_->name() : std::string("no controller")) + ")";
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  AnimatorStateInfo info;
  if (!controller_ || layer < 0 || layer >= layerCount()) return info;
  const LayerPlay& play = layers_[static_cast<std::size_t>(layer)];
  const AnimatorState& state =
      controller_->layers()[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(play.state)];
  info.nameHash = state.nameHash;
  info.name = state.name;
  // Not wrapped or clamped: a loop of length 2 at time 5 reports 2.5.
  info.normalizedTime = static_cast<float>(play.time / state.length);
  info.length = state.length;
  info.loop = state.loop;
  return info;
}

bool Animator::HasState(int layer, std::int32_t stateHash) const {
  return controller_ && controller_->HasState(layer, stateHash);
}

int Animator::layerCount() const { return static_cast<int>(layers_.size()); }

void Animator::SetLayerWeight(int layer, float weight) {
  // The base layer is refused as well as numbers out of range; its weight stays 1.
  if (layer <= 0 || layer >= layerCount()) return;
  layers_[static_cast<std::size_t>(layer)].weight = weight;
}

float Animator::GetLayerWeight(int layer) const {
  if (layer == 0) return 1;
  if (layer < 0 || layer >= layerCount()) return 0;
  return layers_[static_cast<std::size_t>(layer)].weight;
}

void Animator::Step(float seconds) {
  if (!controller_) return;
  const double step = static_cast<double>(seconds) * speed;
  const auto& layers = controller_->layers();
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    LayerPlay& play = layers_[i];
    play.time += step;
    for (int exits = 0; exits < kMaxExitsPerStep; ++exits) {
      const AnimatorState& state = layers[i].states[static_cast<std::size_t>(play.state)];
      // A looping state never takes its exit, and a state without one holds its end.
      if (state.loop || state.exitState < 0) break;
      const double exitAt = static_cast<double>(state.exitTime) * state.length;
      if (play.time < exitAt) break;
      // Time past the exit carries over: with exitTime 0.5 and length 2 the exit is at 1, so time
      // 1.3 enters the next state at 0.3, which may exit in the same step.
      play.time -= exitAt;
      play.state = state.exitState;
    }
  }
  Apply();
}

void Animator::Apply() {
  const auto& layers = controller_->layers();
  // A binding that stays unset is not written this step, so its target keeps the value it has.
  for (BindingPlay& b : bindings_) b.set = false;

  const Sprite* shown = nullptr;
  const std::shared_ptr<Sprite>* frame = nullptr;
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    const LayerPlay& play = layers_[i];
    const float weight = i == 0 ? 1.0f : play.weight;
    // Written as a negation so that a NaN weight is skipped too.
    if (!(weight > 0)) continue;
    const AnimatorState& state = layers[i].states[static_cast<std::size_t>(play.state)];
    const float local = LocalTime(state, play.time);
    if (!state.frames.empty()) frame = &FrameAt(state, local);  // the highest layer's frame wins
    for (const AnimationTrack& track : state.tracks) {
      BindingPlay& b = bindings_[static_cast<std::size_t>(track.binding)];
      const std::array<float, 4> value = track.Sample(local);
      // The first layer to reach a binding sets it outright, whatever its weight, and later ones
      // blend over it: 10 below and 20 at weight 0.25 give 12.5.
      if (!b.set) {
        b.value = value;
        b.set = true;
      } else {
        for (std::size_t k = 0; k < 4; ++k) b.value[k] = Lerp(b.value[k], value[k], weight);
      }
    }
  }

  if (frame != nullptr && gameObject() != nullptr) {
    shown = frame->get();
    // An Image gets the frame only when the object has no SpriteRenderer. Comparing pointers first
    // avoids assigning the shared pointer again while the frame stays the same.
    if (auto* renderer = gameObject()->GetComponent<SpriteRenderer>()) {
      if (renderer->sprite.get() != shown) renderer->sprite = *frame;
    } else if (auto* image = gameObject()->GetComponent<Image>()) {
      if (image->sprite.get() != shown) image->sprite = *frame;
    }
  }
  const auto& bindings = controller_->bindings();
  for (std::size_t i = 0; i < bindings_.size(); ++i)
    if (bindings_[i].set) ApplyBinding(bindings[i], bindings_[i]);
}

void Animator::ApplyBinding(const AnimationBinding& binding, BindingPlay& play) {
  // The target found by path is kept for later steps. When the handle gives null the path is
  // searched again, so a child added later is picked up.
  GameObject* target = play.target.Get();
  if (target == nullptr && gameObject() != nullptr) {
    if (Transform* found = transform()->Find(binding.path)) {
      target = found->gameObject();
      play.target = target;
    }
  }
  if (target == nullptr) {
    // The flag silences the log only; the search above still runs each step.
    if (!play.warned) Log::Warning(Who() + ": no child " + binding.path);
    play.warned = true;
    return;
  }
  const std::array<float, 4>& v = play.value;
  Transform* t = target->transform();
  switch (binding.property) {
    case AnimatedProperty::Position: t->localPosition = {v[0], v[1], v[2]}; return;
    case AnimatedProperty::Scale: t->localScale = {v[0], v[1], v[2]}; return;
    case AnimatedProperty::Rotation: t->localEulerAngles = {v[0], v[1], v[2]}; return;
    // Both colour properties go on to the shared lookup below.
    case AnimatedProperty::Alpha:
    case AnimatedProperty::Color: break;
  }
  Color* color = nullptr;
  if (auto* renderer = target->GetComponent<SpriteRenderer>()) {
    color = &renderer->color;
  } else if (auto* graphic = target->GetComponent<Graphic>()) {
    color = &graphic->color;
  }
  if (color == nullptr) return;
  // An alpha track carries its value in the first component and leaves red, green and blue alone.
  if (binding.property == AnimatedProperty::Alpha) {
    color->a = v[0];
  } else {
    *color = {v[0], v[1], v[2], v[3]};
  }
}

void Animator::OnEnable() {
  auto& list = Enabled();
  listIndex_ = static_cast<int>(list.size());
  list.push_back({this, Weak<Animator>(this)});
}

void Animator::OnDisable() {
  auto& list = Enabled();
  // An index of -1 becomes a huge unsigned number, so a second OnDisable fails the bounds check
  // below. The pointer check covers a list that was reset and filled anew.
  const auto index = static_cast<std::size_t>(listIndex_);
  listIndex_ = -1;
  if (index >= list.size() || list[index].animator != this) return;
  // The last entry fills the gap, so removal moves one entry and the list order is not kept. The
  // moved animator needs its new index, unless the removed entry was itself the last.
  list[index] = list.back();
  list.pop_back();
  if (index < list.size()) list[index].animator->listIndex_ = static_cast<int>(index);
}

void Animator::StepAll(float seconds) {
  // Stepping calls no code of others, so the list does not change while it is walked. An animator
  // whose destruction is pending is skipped (it leaves the list in its OnDisable).
  for (const Listed& entry : Enabled())
    if (Animator* animator = entry.handle.Get()) animator->Step(seconds);
}

void Animator::InstallFrameSystem() {
  // Taking out the earlier system first keeps a repeated install from stepping the animators twice
  // a frame.
  Engine::RemoveSystem(systemId);
  systemId = Engine::AddSystem(FramePhase::Animation, [] { Animator::StepAll(Time::deltaTime()); });
}

void Animator::ResetClassState() { Enabled().clear(); }

}  // namespace engine
