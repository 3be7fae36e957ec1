#include "app/AppModule.h"

#include <utility>

#include "app/Command.h"
#include "game/runner/RunnerModule.h"

namespace app {
namespace {
// In the order `vantu --help` lists them.
const Command* const kCommands[] = {&kChartCommand, &kContentCommand, &kPlayCommand, &kRenderCommand};
}  // namespace

void RegisterCommands() {
  static bool registered = false;
  if (std::exchange(registered, true)) return;
  game::RegisterRunnerModule();
  for (const Command* command : kCommands) RegisterCommand(*command);
}

}  // namespace app
