#pragma once
// The registrations of game_stage: the prefab component types of the characters, the stage and its
// camera, and their resets.

namespace game {

/// Makes the registrations of this module and, first, of the modules it uses; once per program
/// (later calls do nothing).
void RegisterStageModule();

}  // namespace game
