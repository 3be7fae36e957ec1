#include "game/core/GameConfig.h"

#include "engine/core/ResetRegistry.h"

namespace game {
namespace {
void ResetGameConfig() { GameConfig::LoginNote = false; }
}  // namespace
VANTU_REGISTER_RESET(ResetGameConfig);
}  // namespace game
