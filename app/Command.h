#pragma once
// Subcommands of the `vantu` executable, by name; app::RegisterCommands (app/AppModule.cpp) adds them.
#include <span>
#include <string_view>

namespace app {

/// A subcommand's entry point: the arguments after its name; returns the exit status.
using CommandFunction = int (*)(std::span<const std::string_view> args);

struct Command {
  std::string_view name;
  std::string_view usage;  ///< one line: the arguments it takes
  CommandFunction run;
};

/// Adds a subcommand to the ones `vantu` runs and lists.
void RegisterCommand(Command command);

/// `vantu` without a command (no arguments, or options only): the whole game.
int RunGame(std::span<const std::string_view> args);

/// The subcommands, each defined in its own file (ChartCommand.cpp, ...).
extern const Command kChartCommand;
extern const Command kContentCommand;
extern const Command kPlayCommand;
extern const Command kRenderCommand;

}  // namespace app
