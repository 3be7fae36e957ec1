// `vantu` with no command: the whole game from its start-up scene, in a window or headless.
#include <iostream>
#include <memory>
#include <span>
#include <string_view>

#include "app/Command.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "game/runner/GameRunner.h"
#include "game/runner/PlayOptions.h"

namespace app {

int RunGame(std::span<const std::string_view> args) {
  // Bad options return here, before the engine is started, so there is nothing to shut down.
  game::PlayOptionsOrError parsed = game::ParseGameOptions(args);
  if (!parsed.options) {
    std::cerr << "vantu: " << parsed.error << "\nusage: vantu " << game::kGameUsage << "\n";
    return game::GameRunner::kWrongArguments;
  }
  // Copied now because the options are moved into the runner below.
  const bool headless = parsed.options->headless;
  engine::Engine::Initialize(headless ? nullptr : std::make_unique<engine::RealClock>());
  int status = game::GameRunner::kQuit;
  {
    // The inner scope destroys the runner before Engine::Shutdown. Start returning kQuit means to
    // carry on with Run; another status becomes the exit status.
    game::GameRunner runner(std::move(*parsed.options));
    status = runner.Start();
    if (status == game::GameRunner::kQuit) status = runner.Run();
  }
  engine::Engine::Shutdown();
  return status;
}

}  // namespace app
