#pragma once
// The registrations of game_core: the resets of the event buses, the run state and the helpers.

namespace game {

/// Makes the registrations of this module and, first, of the modules it uses; once per program
/// (later calls do nothing). A program calls the functions of its top modules before anything else.
void RegisterCoreModule();

}  // namespace game
