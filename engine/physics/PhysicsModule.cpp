/*
 * Hooks the physics step and its reset into the engine, after the core module; the static flag
 * makes repeated calls do nothing.
 */
#include "engine/physics/PhysicsModule.h"

#include <utility>

#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/ResetRegistry.h"
#include "engine/physics/Physics2D.h"

namespace engine {

void RegisterPhysicsModule() {
  static bool registered = false;
  if (std::exchange(registered, true)) return;
  RegisterCoreModule();
  ResetRegistry::Add(&Physics2D::ResetClassState);
  Engine::InstallSystem(EngineSystem::Physics, &Physics2D::InstallFrameSystem);
}

}  // namespace engine
