#pragma once
// Writes the input a run receives as an input script that plays the run again: every pointer step
// (at its canvas point), key down and up and wheel turn, in the raw verbs of InputScript. A line
// fires on the frame before the one its input arrived in (input queued in a frame arrives in the
// next), at that frame's song time, or as frame-time ms after the previous line where the song
// clock alone would fire it early (the clock stood still, or went back, since the previous line).
// A headless run played back from its recording, at the same size and frame rate, gets the same
// frames of input.
#include <cstdio>
#include <string>

namespace game {

class InputRecorder {
 public:
  InputRecorder() = default;
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  /// Opens `file` for writing, with a heading comment naming `program`; false when it cannot be.
  bool Open(const std::string& file, const char* program);
  bool open() const { return file_ != nullptr; }
  /// Once a frame, in the Input phase after the engine has taken the frame's input, from the first
  /// frame a script could act in, with that frame's clocks (as the script reads them): writes the
  /// frame's input. The first call only notes the clocks: what arrived then was queued before.
  void Frame(double songMs, double frameMs);
  /// Flushes and closes the file; false when it could not be written.
  bool Close();

 private:
  void Line(const char* verbAndArguments);

  std::FILE* file_ = nullptr;
  bool started_ = false;
  double previousSong_ = 0, previousFrame_ = 0;  // the clocks of the previous frame
  double firedFrame_ = 0;  // frame time at which the previous line fires (0 before any)
  double latestSong_ = 0;  // the highest song time since that frame
  bool anySong_ = false;   // latestSong_ holds one
};

}  // namespace game
