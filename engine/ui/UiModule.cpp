/*
 * Registers the UI with the engine: first the core, platform, tween and render modules, then the
 * class-state resets of Canvas and EventSystem, and the UI events frame system.
 */
#include "engine/ui/UiModule.h"

#include <utility>

#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/ResetRegistry.h"
#include "engine/platform/PlatformModule.h"
#include "engine/render/RenderModule.h"
#include "engine/tween/TweenModule.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

namespace engine {
namespace {
constexpr ResetRegistry::ResetFunction kResets[] = {&Canvas::ResetClassState, &EventSystem::ResetClassState};
}  // namespace

void RegisterUiModule() {
  static bool registered = false;
  // The flag is set as it is read, so later calls return here and add no reset twice.
  if (std::exchange(registered, true)) return;
  RegisterCoreModule();
  RegisterPlatformModule();
  RegisterTweenModule();
  RegisterRenderModule();
  for (ResetRegistry::ResetFunction reset : kResets) ResetRegistry::Add(reset);
  Engine::InstallSystem(EngineSystem::UiEvents, &EventSystem::InstallFrameSystem);
}

}  // namespace engine
