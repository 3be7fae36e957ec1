/*
 * Hooks audio into the engine once: a static flag turns later calls into no-ops, and the core and
 * platform modules are registered before audio adds its reset handlers and headless frame system.
 */
#include "engine/audio/AudioModule.h"

#include <utility>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipPrefetch.h"
#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/ResetRegistry.h"
#include "engine/platform/PlatformModule.h"

namespace engine {

void RegisterAudioModule() {
  static bool registered = false;
  if (std::exchange(registered, true)) return;
  RegisterCoreModule();
  RegisterPlatformModule();
  ResetRegistry::Add(&AudioSystem::ResetClassState);
  ResetRegistry::Add(&ClipPrefetch::ResetClassState);
  Engine::InstallSystem(EngineSystem::HeadlessAudio, &AudioSystem::InstallFrameSystem);
}

}  // namespace engine
