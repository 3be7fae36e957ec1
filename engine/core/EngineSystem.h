#pragma once
// The engine's own frame systems, one slot each. The engine runs their installers in this order, so
// within a phase they run in this order, before the systems added with Engine::AddSystem later.
#include <cstddef>

namespace engine {

enum class EngineSystem {
  Input,          ///< Input: Input::BeginFrame (engine_platform)
  HeadlessAudio,  ///< Input: feeds the virtual audio device of a headless run (engine_audio)
  UiEvents,       ///< Input: pointer events to the UI, the canvases' screen source (engine_ui)
  Physics,        ///< FixedStep: Physics2D::Step (engine_physics)
  Animation,      ///< Animation: Animator::StepAll (engine_anim)
  Tweens,         ///< Tweens: Tween::StepAll (engine_tween)
  Render,         ///< Render: Renderer::DrawFrame (engine_render)
};

inline constexpr std::size_t kEngineSystemCount = static_cast<std::size_t>(EngineSystem::Render) + 1;

}  // namespace engine
