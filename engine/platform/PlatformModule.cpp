/*
 * Hooks the platform classes into the engine core: their reset functions go to the reset registry
 * and input becomes a frame system. The core module is registered before either.
 */
#include "engine/platform/PlatformModule.h"

#include <utility>

#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/ResetRegistry.h"
#include "engine/platform/Input.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Rumble.h"

namespace engine {
namespace {
constexpr ResetRegistry::ResetFunction kResets[] = {&Input::ResetClassState, &Resources::ResetClassState,
                                                    &Rumble::ResetClassState};
}  // namespace

void RegisterPlatformModule() {
  static bool registered = false;
  // The flag is set before the work, so repeated calls add nothing twice.
  if (std::exchange(registered, true)) return;
  RegisterCoreModule();
  for (ResetRegistry::ResetFunction reset : kResets) ResetRegistry::Add(reset);
  Engine::InstallSystem(EngineSystem::Input, &Input::InstallFrameSystem);
}

}  // namespace engine
