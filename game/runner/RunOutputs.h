#pragma once
// What a run writes besides the game's own files, for `vantu` and `vantu play` alike: the trace
// (--trace, and lines a caller keeps), the --screenshot-on pictures and the recording of its input
// (--record). Opened before the run, fed by the runner's frame systems, closed and checked at its
// end; an output that failed on the way counts at the end.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/runner/InputRecorder.h"
#include "game/runner/PanelScreenshots.h"
#include "game/runner/PlayOptions.h"

namespace engine {
class OffscreenRenderer;
}  // namespace engine

namespace game {

class RunOutputs {
 public:
  /// `program` names the command in error lines ("vantu play").
  explicit RunOutputs(std::string program);
  ~RunOutputs();
  RunOutputs(const RunOutputs&) = delete;
  RunOutputs& operator=(const RunOutputs&) = delete;

  /// Also keeps the trace in `lines` (the caller's, alive until this goes); before BeginTrace.
  void KeepTrace(std::string* lines) { traceLines_ = lines; }
  /// Opens the trace and recording files of `options`; false (an error line) when one cannot be written.
  bool Open(const PlayOptions& options);
  /// The panel pictures, drawn into `surface` (null when none are asked for).
  void ShootPanels(std::vector<PanelScreenshotRequest> requests, engine::OffscreenRenderer* surface);
  /// Starts the trace when one is asked for or kept.
  void BeginTrace();

  /// Input phase, from the first frame the run's script may act in: records the frame's input.
  void Record(double songMs, double frameMs) { recorder_.Frame(songMs, frameMs); }
  /// Input phase: arms the panel pictures due this frame.
  void BeforeRender();
  /// End of frame: saves them.
  void AfterRender();
  /// An output of the runner's own could not be written.
  void Fail() { failed_ = true; }

  /// Ends the trace, closes the files and checks that every panel picture was taken; false when
  /// an output was not written (error lines say which).
  bool Finish();

 private:
  std::string program_;
  std::string traceFile_;
  std::FILE* trace_ = nullptr;
  std::string* traceLines_ = nullptr;
  std::string recordFile_;
  InputRecorder recorder_;
  std::unique_ptr<PanelScreenshots> panelShots_;
  bool failed_ = false;
};

}  // namespace game
