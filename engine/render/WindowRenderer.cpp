/*
 * Opens the game window, gives it an SDL renderer and maps between window, output and game screen
 * coordinates. Create starts video if needed, rejects a display that would show nothing, then
 * hands the window and renderer to the new object. Each frame starts by recomputing the centred
 * content box and publishing its size to Screen, so a resize takes effect at the next BeginFrame;
 * EndFrame presents the result.
 */
#include "engine/render/WindowRenderer.h"

#include <SDL.h>

#include <cmath>
#include <string_view>

#include "engine/core/FrameTrace.h"
#include "engine/core/Log.h"
#include "engine/render/Screen.h"

namespace engine {

namespace {

// SDL falls back to video drivers that show nothing ("offscreen" when no display answers); a
// window on one of them is a display only when the driver was asked for by name.
bool ShowsNothing(std::string_view driver) { return driver == "offscreen" || driver == "dummy" || driver == "evdev"; }

}  // namespace

std::unique_ptr<WindowRenderer> WindowRenderer::Create(const std::string& title, int width, int height) {
  const TraceSpan span("window");
  // Remembers whether this call starts video, so that the refusal below shuts down only what it
  // started itself.
  const bool started = SDL_WasInit(SDL_INIT_VIDEO) == 0;
  if (started && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Log::Error(std::string("Failed to start video: ") + SDL_GetError());
    return nullptr;
  }
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);  // the hint, or the variable SDL_VIDEODRIVER
  const char* driver = SDL_GetCurrentVideoDriver();
  // With no driver asked for, a fallback to "offscreen" is refused; with SDL_VIDEODRIVER=offscreen
  // the same driver is accepted.
  if ((asked == nullptr || *asked == '\0') && driver != nullptr && ShowsNothing(driver)) {
    Log::Error(std::string("No display to open a window on (SDL fell back to its \"") + driver +
               "\" video driver): set DISPLAY or WAYLAND_DISPLAY, or name a driver in SDL_VIDEODRIVER");
    if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) {
    Log::Error(std::string("Failed to open a window: ") + SDL_GetError());
    return nullptr;
  }
  // SDL reads this hint when a texture is created, so it is set before any texture of this
  // renderer exists.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  const TraceSpan rendererSpan("renderer");
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) {
    Log::Error(std::string("Failed to create a renderer: ") + SDL_GetError());
    SDL_DestroyWindow(window);
    return nullptr;
  }
  // From here the object owns the window. Adopt has to come before content(), which asks the
  // renderer for its output size.
  std::unique_ptr<WindowRenderer> target(new WindowRenderer(window));
  target->Adopt(renderer);
  const PixelBox box = target->content();
  Screen::SetSize(box.w, box.h);
  return target;
}

WindowRenderer::~WindowRenderer() {
  // The renderer goes first because it draws to the window; leaving it to the base destructor
  // would be too late, as that runs after this body.
  DestroyRenderer();
  SDL_DestroyWindow(window_);
}

PixelBox WindowRenderer::content() const {
  int w = 0, h = 0;
  // Measured in output pixels, not window units, as the two differ on high-DPI displays.
  SDL_GetRendererOutputSize(sdl(), &w, &h);
  return Letterbox(w, h);
}

void WindowRenderer::BeginFrame() {
  const PixelBox box = content();
  Screen::SetSize(box.w, box.h);
  RenderTarget::BeginFrame();
}

void WindowRenderer::EndFrame() {
  SDL_RenderPresent(sdl());
  FrameTrace::Mark("present");
}

// Scales window units to output pixels, then subtracts the content box's corner. A 540 x 960
// window with a 1080 x 1920 output has scale 2 and no bars, so (270, 480) becomes (540, 960). In a
// 1080 x 960 window at scale 1 the box starts at x = 270, so x = 100 becomes -170, on the left
// bar.
Vec2 WindowRenderer::WindowToScreen(Vec2 windowPoint) const {
  int windowW = 0, windowH = 0, outputW = 0, outputH = 0;
  SDL_GetWindowSize(window_, &windowW, &windowH);
  SDL_GetRendererOutputSize(sdl(), &outputW, &outputH);
  const float sx = windowW > 0 ? static_cast<float>(outputW) / static_cast<float>(windowW) : 1.0f;
  const float sy = windowH > 0 ? static_cast<float>(outputH) / static_cast<float>(windowH) : 1.0f;
  const PixelBox box = Letterbox(outputW, outputH);
  return {windowPoint.x * sx - static_cast<float>(box.x), windowPoint.y * sy - static_cast<float>(box.y)};
}

}  // namespace engine
