#pragma once
// Subcommands of the `vantu` executable register themselves by name.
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

/// Adds a subcommand; returns true so it can initialise a static registration constant.
bool RegisterCommand(Command command);

}  // namespace app

/// Registers a subcommand at static initialisation, once per program.
#define VANTU_COMMAND(id, name, usage, fn) \
  [[maybe_unused]] static const bool vantu_command_##id = ::app::RegisterCommand({name, usage, fn})
