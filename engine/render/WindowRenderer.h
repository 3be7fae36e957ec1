#pragma once
// A desktop window, portrait and resizable, that keeps the game's 9:16 screen whole and centred
// with black bars on the sides that are too long.
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/RenderTarget.h"

struct SDL_Window;

namespace engine {

class WindowRenderer : public RenderTarget {
 public:
  /// Opens a window of `width` x `height` (screen coordinates) with an accelerated renderer, or
  /// the software one where none is available. Starts SDL's video subsystem when needed.
  /// Nothing (and an error line) without a display: when SDL falls back to a driver that shows
  /// nothing ("offscreen", "dummy") that SDL_VIDEODRIVER did not name.
  static std::unique_ptr<WindowRenderer> Create(const std::string& title, int width = 540, int height = 960);
  ~WindowRenderer() override;

  PixelBox content() const override;
  void BeginFrame() override;
  void EndFrame() override;

  /// A point in window coordinates (as mouse and touch events give them) in screen pixels of the
  /// content box; points on the bars fall outside [0, Screen::width()) x [0, Screen::height()).
  Vec2 WindowToScreen(Vec2 windowPoint) const;
  SDL_Window* window() const { return window_; }

 private:
  explicit WindowRenderer(SDL_Window* window) : window_(window) {}

  SDL_Window* window_;
};

}  // namespace engine
