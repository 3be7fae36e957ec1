#include "game/services/ServicesModule.h"

#include <utility>

#include "engine/audio/AudioModule.h"
#include "engine/core/CoreModule.h"
#include "game/content/ContentModule.h"
#include "game/core/CoreModule.h"

namespace game {

void RegisterServicesModule() {
  static bool registered = false;
  if (std::exchange(registered, true)) return;
  engine::RegisterCoreModule();
  engine::RegisterAudioModule();
  RegisterCoreModule();
  RegisterContentModule();
}

}  // namespace game
