/*
 * Registers the core module first, then the tween pool's reset and the tween frame system, once
 * per process: the flag flips before the work, so later calls return immediately.
 */
#include "engine/tween/TweenModule.h"

#include <utility>

#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/ResetRegistry.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenPool.h"

namespace engine {

void RegisterTweenModule() {
  static bool registered = false;
  if (std::exchange(registered, true)) return;
  RegisterCoreModule();
  ResetRegistry::Add(&tween_detail::TweenPool::Reset);
  Engine::InstallSystem(EngineSystem::Tweens, &Tween::InstallFrameSystem);
}

}  // namespace engine
