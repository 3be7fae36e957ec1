/*
 * Registers the core, platform and render modules on the first call; the flag makes later calls
 * return at once.
 */
#include "engine/video/VideoModule.h"

#include <utility>

#include "engine/core/CoreModule.h"
#include "engine/platform/PlatformModule.h"
#include "engine/render/RenderModule.h"

namespace engine {

void RegisterVideoModule() {
  static bool registered = false;
  if (std::exchange(registered, true)) return;
  RegisterCoreModule();
  RegisterPlatformModule();
  RegisterRenderModule();
}

}  // namespace engine
