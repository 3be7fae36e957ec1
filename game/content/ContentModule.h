#pragma once
// The registrations of game_content: the resets of the song tables, the charts and the saved record.

namespace game {

/// Makes the registrations of this module and, first, of the modules it uses; once per program
/// (later calls do nothing). A program calls the functions of its top modules before anything else.
void RegisterContentModule();

}  // namespace game
