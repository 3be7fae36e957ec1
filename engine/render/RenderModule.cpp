/*
 * Hooks rendering into the engine: it registers the modules rendering builds on, then the
 * class-wide resets, then the function that installs the frame system.
 */
#include "engine/render/RenderModule.h"

#include <utility>

#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/ResetRegistry.h"
#include "engine/platform/PlatformModule.h"
#include "engine/render/Font.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteCache.h"
#include "engine/render/TexturePrefetch.h"
#include "engine/tween/TweenModule.h"

namespace engine {
namespace {
constexpr ResetRegistry::ResetFunction kResets[] = {&Font::ResetClassState, &Renderer::ResetClassState,
                                                    &Screen::ResetClassState, &SpriteCache::Clear,
                                                    &TexturePrefetch::ResetClassState};
}  // namespace

void RegisterRenderModule() {
  static bool registered = false;
  // The flag is set before the other modules are registered, so a repeated or nested call returns
  // at once and no reset is added twice.
  if (std::exchange(registered, true)) return;
  RegisterCoreModule();
  RegisterPlatformModule();
  RegisterTweenModule();
  for (ResetRegistry::ResetFunction reset : kResets) ResetRegistry::Add(reset);
  Engine::InstallSystem(EngineSystem::Render, &Renderer::InstallFrameSystem);
}

}  // namespace engine
