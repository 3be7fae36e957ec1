/*
 * Registers the engine's core and audio modules, then adds this module's reset functions to the
 * engine's reset registry.
 */
#include "game/core/CoreModule.h"

#include <utility>

#include "engine/audio/AudioModule.h"
#include "engine/core/CoreModule.h"
#include "engine/core/ResetRegistry.h"
#include "game/core/EventManager.h"
#include "game/core/GameConfig.h"
#include "game/core/RunState.h"
#include "game/core/Utility.h"

namespace game {
namespace {
constexpr engine::ResetRegistry::ResetFunction kResets[] = {&bus_detail::ResetBuses, &GameConfig::ResetClassState,
                                                            &RunState::Reset, &Utility::ResetClassState};
}  // namespace

void RegisterCoreModule() {
  static bool registered = false;
  // The flag is set before the work starts, so a nested call returns at once and no reset is added
  // twice.
  if (std::exchange(registered, true)) return;
  engine::RegisterCoreModule();
  engine::RegisterAudioModule();
  for (engine::ResetRegistry::ResetFunction reset : kResets) engine::ResetRegistry::Add(reset);
}

}  // namespace game
