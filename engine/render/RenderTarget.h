#pragma once
// Where a frame is drawn: an SDL renderer and the box of its output that holds the game's screen.
#include <cstdint>

struct SDL_Renderer;

namespace engine {

/// A rectangle in whole pixels, origin top-left.
struct PixelBox {
  int x = 0, y = 0, w = 0, h = 0;
};

/// The game's 9:16 screen, as large as fits and centred, inside an output of `width` x `height`
/// pixels; the rest of the output is the bars.
PixelBox Letterbox(int width, int height);

class RenderTarget {
 public:
  virtual ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  SDL_Renderer* sdl() const { return renderer_; }
  /// The game's screen inside the output, in output pixels.
  virtual PixelBox content() const = 0;
  /// Clears the whole output to black (the bars) before the cameras draw.
  virtual void BeginFrame();
  /// Shows the frame (a window presents; an off-screen surface keeps the pixels).
  virtual void EndFrame() {}

 protected:
  RenderTarget() = default;
  /// Takes ownership of `renderer`; the destructor frees it and every texture copy made for it.
  void Adopt(SDL_Renderer* renderer) { renderer_ = renderer; }
  /// Frees the renderer now (for targets whose renderer must go before what it draws into).
  void DestroyRenderer();

 private:
  SDL_Renderer* renderer_ = nullptr;
};

}  // namespace engine
