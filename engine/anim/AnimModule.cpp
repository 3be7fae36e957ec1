/*
 * Hooks animation into the engine: the modules it builds on register first, then the class resets
 * go to ResetRegistry and Animator's installer goes to Engine under the Animation system.
 */
#include "engine/anim/AnimModule.h"

#include <utility>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/ResetRegistry.h"
#include "engine/platform/PlatformModule.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UiModule.h"

namespace engine {
namespace {
constexpr ResetRegistry::ResetFunction kResets[] = {&AnimatorController::ResetClassState, &Animator::ResetClassState};
}  // namespace

void RegisterAnimModule() {
  static bool registered = false;
  // exchange sets the flag before the calls below, so a nested call would return here too.
  if (std::exchange(registered, true)) return;
  RegisterCoreModule();
  RegisterPlatformModule();
  RegisterRenderModule();
  RegisterUiModule();
  for (ResetRegistry::ResetFunction reset : kResets) ResetRegistry::Add(reset);
  Engine::InstallSystem(EngineSystem::Animation, &Animator::InstallFrameSystem);
}

}  // namespace engine
