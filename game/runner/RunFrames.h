#pragma once
// The frames of a run and where they are drawn, for `vantu` and `vantu play` alike: headless on
// the virtual clock at --fps (the screen the 9:16 box of --size, with an off-screen surface when
// pictures are asked for), or in a window in real time.
#include <memory>

#include "game/runner/PlayOptions.h"

namespace engine {
class HeadlessDriver;
class OffscreenRenderer;
class WindowRenderer;
}  // namespace engine

namespace game {

class RunFrames {
 public:
  enum class Opened { Ready, NoWindow, NoSurface };

  RunFrames();
  ~RunFrames();
  RunFrames(const RunFrames&) = delete;
  RunFrames& operator=(const RunFrames&) = delete;

  /// Headless: the virtual clock and the screen, and the off-screen surface when `surface`. Window:
  /// opens it, draws into it and opens the sound device.
  Opened Open(const PlayOptions& options, bool surface);
  /// A new virtual clock from the engine's time now (after Time::Reset); nothing in a window.
  void RestartClock();
  /// One frame: a step of the virtual clock, or the engine's frame at once.
  void Step();
  /// One frame, in a window paced to --fps in real time.
  void StepPaced();

  bool headless() const { return driver_ != nullptr; }
  /// The off-screen surface; null when there is none.
  engine::OffscreenRenderer* surface() const { return offscreen_.get(); }

 private:
  int fps_ = 60;
  std::unique_ptr<engine::HeadlessDriver> driver_;
  std::unique_ptr<engine::WindowRenderer> window_;
  std::unique_ptr<engine::OffscreenRenderer> offscreen_;
};

}  // namespace game
