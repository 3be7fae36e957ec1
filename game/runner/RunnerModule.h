#pragma once
// The registrations of game_runner: the play runner's component types and resets.

namespace game {

/// Makes the registrations of this module and, first, of the modules it uses; once per program
/// (later calls do nothing). A program calls the functions of its top modules before anything else.
void RegisterRunnerModule();

}  // namespace game
