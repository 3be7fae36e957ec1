// `vantu`: the game and its subcommands ("vantu play", "vantu chart", ...).
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/AppModule.h"
#include "app/Command.h"
#include "game/runner/PlayOptions.h"

namespace app {
namespace {
// Built on first use, so a command can be added without depending on the order in which static
// objects are initialized.
std::vector<Command>& Commands() {
  static std::vector<Command> commands;
  return commands;
}

// Asked-for help goes to stdout and counts as success; after a mistake it goes to stderr and gives
// status 1.
int PrintUsage(std::FILE* out) {
  std::fprintf(out, "usage: vantu %.*s\n       vantu <command> [arguments]\ncommands:\n",
               static_cast<int>(game::kGameUsage.size()), game::kGameUsage.data());
  for (const Command& c : Commands())
    std::fprintf(out, "  vantu %.*s %.*s\n", static_cast<int>(c.name.size()), c.name.data(),
                 static_cast<int>(c.usage.size()), c.usage.data());
  return out == stdout ? 0 : 1;
}
}  // namespace

void RegisterCommand(Command command) { Commands().push_back(command); }

}  // namespace app

int main(int argc, char** argv) {
  // Has to come first, because both the help text and the lookup below read the list it fills.
  app::RegisterCommands();
  std::vector<std::string_view> args(argv + 1, argv + argc);
  // Tested before the check for leading dashes, which would otherwise send --help to the game.
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) return app::PrintUsage(stdout);
  // No command, or options only: the whole game.
  if (args.empty() || args[0].starts_with("--")) return app::RunGame(args);
  // The command gets the words after its own name: for vantu chart a.json that is just a.json.
  for (const app::Command& c : app::Commands())
    if (c.name == args[0]) return c.run(std::span<const std::string_view>(args).subspan(1));
  std::fprintf(stderr, "vantu: unknown command '%.*s'\n", static_cast<int>(args[0].size()), args[0].data());
  return app::PrintUsage(stderr);
}
