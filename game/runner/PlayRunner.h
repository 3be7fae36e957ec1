#pragma once
// One run of one song, as `vantu play` plays it, windowed or headless: the game's start-up scene,
// then the song loaded into the game scene with the menu's start of the run, on the game's own
// loading, pause, revive and result panels.
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/core/SongData.h"
#include "game/runner/InputScript.h"
#include "game/runner/PanelBot.h"
#include "game/runner/PlayOptions.h"
#include "game/runner/ResultsRecord.h"
#include "game/runner/RunFrames.h"
#include "game/runner/RunOutputs.h"

namespace game {

class PlayRunner {
 public:
  /// Exit statuses of `vantu play`. kBundlesMissing: the song's stage or music bundle could not be
  /// downloaded (the first error report of its download, or no network). kOutputNotWritten: the run was played but the
  /// record, the trace or a screenshot could not be written, or a screenshot's song time was never
  /// reached.
  static constexpr int kPlayed = 0, kWrongArguments = 1, kUnreadableContent = 2, kBundlesMissing = 3,
                       kOutputNotWritten = 4;
  /// Seconds of frame time without the song clock moving after which a headless run gives up.
  static constexpr double kStallSeconds = 120;

  explicit PlayRunner(PlayOptions options);
  ~PlayRunner();
  PlayRunner(const PlayRunner&) = delete;
  PlayRunner& operator=(const PlayRunner&) = delete;

  /// Also keeps the trace in `lines` (the caller's, alive until the runner goes); before Start.
  void KeepTrace(std::string* lines) { outputs_.KeepTrace(lines); }
  /// Draws every frame into an off-screen surface of the screen's size (benchmarks); before Start.
  void DrawEveryFrame(bool draw) { drawEveryFrame_ = draw; }

  /// Start-up: data directory (and its bundle cache "abBundle2"), settings, preferences, saved
  /// state, the content base and the song-list refresh (frames run for them), the song, its
  /// bundles (downloaded when missing) and its chart, the persistent singletons, then the game
  /// scene, whose frames count from zero. Returns kPlayed or the exit status.
  int Start();
  /// Headless: frames until the run is finished (kPlayed) or stalls (kWrongArguments: a
  /// script that never closes a start screen, for one); then the outputs are closed and checked
  /// (kOutputNotWritten). Needs Start.
  int RunHeadless();
  /// Window: frames until the window closes or a key is pressed on the results; then the outputs
  /// are checked as headless. Needs Start.
  int RunWindow();
  /// One frame (headless tests drive the run with it).
  void Step();

  /// The results record once OverGame was posted.
  const std::optional<ResultsRecord>& record() const { return record_; }
  bool over() const { return record_.has_value(); }
  /// The record is out and the result panel, when one shows it, has saved the run.
  bool finished() const;
  const std::shared_ptr<SongData>& song() const { return song_; }
  const PlayOptions& options() const { return options_; }
  /// The pause panel is showing (the tutorial's start screen included).
  bool paused() const;
  /// The notes are out, or the tutorial's start screen shows: scripts and the bot act from then on.
  bool released();
  /// Press and release the UI object at `path` (under the canvas, or from the scene root).
  bool Tap(const std::string& path);

 private:
  class Hooks;
  int StartUp();
  /// Runs start-up frames until `done()`; false when the window was closed first.
  bool StepStartUp(const std::function<bool()>& done);
  bool ChartReadable();  // reads the song's chart from its registered bundles; an error line if not
  void PlanAutoplay();   // the run started: the bot's moves for its chart
  void RunInput();                 // Input phase: the recording, scripts, autoplay's taps
  void BeforeRender();             // Input phase: arms a screenshot for this frame
  void AfterRender();              // EndOfFrame: saves it
  void OnRecord(const ResultsRecord& record);
  int FinishOutputs(int status);   // closes the trace; kOutputNotWritten when an output failed

  PlayOptions options_;
  std::shared_ptr<SongData> song_;
  std::optional<InputScript> script_;
  std::optional<InputScript> autoplay_;
  std::optional<ResultsRecord> record_;
  RunFrames frames_;
  RunOutputs outputs_{"vantu play"};
  PanelBot panelBot_;
  bool drawEveryFrame_ = false;
  bool shotArmed_ = false;
  std::size_t nextShot_ = 0;
  int systems_[3] = {0, 0, 0};
  int failure_ = kPlayed;  // a failure found during the run (an unreadable chart at InitGame)
  bool released_ = false;
  bool chartChecked_ = false;  // the song's chart was read before its run
};

}  // namespace game
