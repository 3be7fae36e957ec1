#include "game/services/ServicesModule.h"

#include <utility>

#include "game/content/ContentModule.h"

namespace game {

void RegisterServicesModule() {
  static bool registered = false;
  if (std::exchange(registered, true)) return;
  RegisterContentModule();
}

}  // namespace game
