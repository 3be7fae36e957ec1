/*
 * Returns the LoginNote flag to false for a class-wide reset.
 */
#include "game/core/GameConfig.h"

namespace game {
void GameConfig::ResetClassState() { LoginNote = false; }
}  // namespace game
