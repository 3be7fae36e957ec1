#pragma once
// The whole game as `vantu` runs it: the start-up scene loaded and frames run until the game asks
// to quit (the terms declined, the exit dialog), in a window or headless on the virtual clock, with
// the input script, the autoplay bot, the trace, the panel screenshots and the recording.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/core/UIType.h"
#include "game/runner/InputScript.h"
#include "game/runner/PanelBot.h"
#include "game/runner/PlayOptions.h"
#include "game/runner/RunFrames.h"
#include "game/runner/RunOutputs.h"

namespace game {

class GameRunner {
 public:
  /// Exit statuses of `vantu`. kWrongArguments also covers a headless game that stands still for
  /// kStallSeconds of frame time (a `wait` for a panel that never shows, for one) and a window that
  /// cannot open; kOutputNotWritten: the trace or a screenshot could not be written, or a panel
  /// asked for a screenshot never showed fully.
  static constexpr int kQuit = 0, kWrongArguments = 1, kUnreadableContent = 2, kOutputNotWritten = 4;
  /// Seconds of frame time without progress (the song clock moving, a script line firing or due by
  /// frame time, a transfer in flight) after which a headless game gives up.
  static constexpr double kStallSeconds = 120;

  explicit GameRunner(PlayOptions options);
  ~GameRunner();
  GameRunner(const GameRunner&) = delete;
  GameRunner& operator=(const GameRunner&) = delete;

  /// Also keeps the trace in `lines` (the caller's, alive until the runner goes); before Start.
  void KeepTrace(std::string* lines) { outputs_.KeepTrace(lines); }

  /// Reads the script and opens the trace, sets up the data directory, the settings and the
  /// preferences store, the clock and the screen, registers the game's scenes and loads the start-up
  /// scene (its first frame not run yet). Returns kQuit or the exit status.
  int Start();
  /// Frames until the game asks to quit (headless: or stands still), then the outputs are closed
  /// and checked. Needs Start.
  int Run();
  /// One frame (tests drive the game with it).
  void Step();

  /// Every line of the input script has fired (true without a script).
  bool scriptFinished() const { return !script_ || script_->finished(); }
  const PlayOptions& options() const { return options_; }

 private:
  class Hooks;
  int RunHeadless();
  int RunWindow();
  void RunInput();  // Input phase: the recording, the script, the bot, screenshots armed
  void RunBot();  // --autoplay: the song's moves, start screens, tips and the revive refused
  void AfterRender();  // EndOfFrame: the armed screenshots saved
  void PlanAutoplay();  // a song has started: the bot's moves for its chart
  int FinishOutputs(int status);

  PlayOptions options_;
  std::optional<InputScript> script_;
  std::optional<InputScript> autoplay_;
  RunFrames frames_;
  RunOutputs outputs_{"vantu"};
  PanelBot panelBot_;
  int systems_[2] = {0, 0};
  long long actionsFired_ = 0;
};

}  // namespace game
