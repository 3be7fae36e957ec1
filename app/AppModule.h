#pragma once
// The registrations of the `vantu` executable: its subcommands, and everything the game registers.

namespace app {

/// Registers the game's modules (game::RegisterRunnerModule) and then the subcommands; once per
/// program. main calls it before anything else.
void RegisterCommands();

}  // namespace app
