/*
 * Calls the registration functions of the engine modules this one uses, core first, then adds the
 * class-wide resets of bundles and prefabs to ResetRegistry.
 */
#include "engine/assets/AssetsModule.h"

#include <utility>

#include "engine/anim/AnimModule.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Prefab.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/CoreModule.h"
#include "engine/core/ResetRegistry.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UiModule.h"
#include "engine/video/VideoModule.h"

namespace engine {
namespace {
// A further class-wide reset needs just an entry here; the loop below adds them in this order.
constexpr ResetRegistry::ResetFunction kResets[] = {&AssetBundle::ResetClassState, &Prefab::ResetClassState};
}  // namespace

// The engine's own component types register themselves at the first lookup (ComponentRegistry).
void RegisterAssetsModule() {
  static bool registered = false;
  // The flag is set before the calls below, so a nested call made during registration returns here
  // too.
  if (std::exchange(registered, true)) return;
  RegisterCoreModule();
  RegisterRenderModule();
  RegisterAudioModule();
  RegisterPhysicsModule();
  RegisterUiModule();
  RegisterAnimModule();
  RegisterVideoModule();
  for (ResetRegistry::ResetFunction reset : kResets) ResetRegistry::Add(reset);
}

}  // namespace engine
