#pragma once

namespace game {

/// Registers the panels' component types and installs the panel requests of game/core.
void RegisterUiModule();

}  // namespace game
