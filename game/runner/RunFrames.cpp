/*
 * Runs frames in one of two modes, fixed by Open: headless, stepping a virtual clock by a constant
 * amount, or in a window, stepping the engine directly. Whether a driver exists is what later
 * calls test to tell the modes apart, so Open has to succeed before any frame is stepped.
 */
#include "game/runner/RunFrames.h"

#include <SDL.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/WindowRenderer.h"

namespace game {
namespace {

std::unique_ptr<engine::HeadlessDriver> Driver(int fps) {
  engine::HeadlessDriver::Options driver;
  driver.frameStep = 1.0 / fps;
  return std::make_unique<engine::HeadlessDriver>(driver);
}

}  // namespace

RunFrames::RunFrames() = default;

// The renderer's target is a global raw pointer, so it is cleared before the surfaces it may point
// to are freed with the members.
RunFrames::~RunFrames() {
  if (engine::Renderer::target() == offscreen_.get() || engine::Renderer::target() == window_.get())
    engine::Renderer::SetTarget(nullptr);
}

RunFrames::Opened RunFrames::Open(const PlayOptions& options, bool surface) {
  fps_ = options.fps;
  if (options.headless) {
    driver_ = Driver(fps_);
    // The screen is the 9:16 box of the size asked for, as in the window; pictures get the bars.
    const int w = options.width ? options.width : engine::Screen::kDefaultWidth;
    const int h = options.height ? options.height : engine::Screen::kDefaultHeight;
    // Asked for 1600x1600, the screen becomes 900x1600, while the off-screen surface below is
    // still created from the full 1600x1600.
    const engine::PixelBox screen = engine::Letterbox(w, h);
    engine::Screen::SetSize(screen.w, screen.h);
    if (surface) {
      offscreen_ = engine::OffscreenRenderer::CreateLetterboxed(w, h);
      if (!offscreen_) return Opened::NoSurface;
    }
    return Opened::Ready;
  }
  window_ = engine::WindowRenderer::Create("Vantu", options.width ? options.width : 540,
                                           options.height ? options.height : 960);
  if (!window_) return Opened::NoWindow;
  engine::Renderer::SetTarget(window_.get());
  engine::AudioSystem::OpenSdlDevice();
  return Opened::Ready;
}

void RunFrames::RestartClock() {
  // The step length carries over through fps_; only the driver object is new.
  if (driver_) driver_ = Driver(fps_);
}

void RunFrames::Step() {
  if (driver_) driver_->Step();
  else engine::Engine::Step();
}

void RunFrames::StepPaced() {
  if (driver_) return driver_->Step();
  const Uint64 frequency = SDL_GetPerformanceFrequency();
  const double frameSeconds = 1.0 / fps_;
  const Uint64 begin = SDL_GetPerformanceCounter();
  engine::Engine::Step();
  const double spent = static_cast<double>(SDL_GetPerformanceCounter() - begin) / static_cast<double>(frequency);
  // The cast drops the fraction: at 60 fps a frame that took 5 ms leaves 11.67 ms and sleeps 11. A
  // frame that overran does not sleep, and later frames do not make up for it.
  if (spent < frameSeconds) SDL_Delay(static_cast<Uint32>((frameSeconds - spent) * 1000));
}

}  // namespace game
