#include "engine/core/CoreModule.h"

#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/ResetRegistry.h"

namespace engine {

void RegisterCoreModule() {
  static bool registered = false;
  if (std::exchange(registered, true)) return;
  // First of all resets, so the world is empty before any module resets its own state.
  ResetRegistry::Add(&Engine::ResetState);
}

}  // namespace engine
