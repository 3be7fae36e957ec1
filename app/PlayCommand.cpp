// `vantu play`: one song from the first count to the results, in a window or headless.
#include <SDL.h>

#include <iostream>
#include <memory>
#include <span>
#include <string_view>

#include "app/Command.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "game/runner/PlayOptions.h"
#include "game/runner/PlayRunner.h"

namespace app {
namespace {

int Play(std::span<const std::string_view> args) {
  // Options are checked before the engine starts, so a usage error needs no shutdown.
  game::PlayOptionsOrError parsed = game::ParsePlayOptions(args);
  if (!parsed.options) {
    std::cerr << "vantu play: " << parsed.error << "\nusage: vantu play " << game::kPlayUsage << "\n";
    return game::PlayRunner::kWrongArguments;
  }
  // Needed after the options have been moved into the runner, to choose between RunHeadless and
  // RunWindow.
  const bool headless = parsed.options->headless;
  engine::Engine::Initialize(headless ? nullptr : std::make_unique<engine::RealClock>());
  int status = game::PlayRunner::kPlayed;
  {
    // The runner must be gone before Engine::Shutdown, hence the scope. The song runs if Start
    // returns kPlayed; any other status skips it and is returned after the shutdown.
    game::PlayRunner runner(std::move(*parsed.options));
    status = runner.Start();
    if (status == game::PlayRunner::kPlayed) status = headless ? runner.RunHeadless() : runner.RunWindow();
  }
  engine::Engine::Shutdown();
  return status;
}

}  // namespace

constinit const Command kPlayCommand{"play", game::kPlayUsage, &Play};

}  // namespace app
