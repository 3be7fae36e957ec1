#pragma once
// The registrations of game_play: the prefab component types of note play and their resets.

namespace game {

/// Makes the registrations of this module and, first, of the modules it uses; once per program
/// (later calls do nothing). A program calls the functions of its top modules before anything else.
void RegisterPlayModule();

}  // namespace game
