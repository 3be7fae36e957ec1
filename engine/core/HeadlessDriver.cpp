/*
 * Steps the engine on a virtual clock that Engine owns and the driver reaches through a raw
 * pointer, so a driver is usable only until SetClock or ResetState replaces that clock. Step,
 * RunUntil and RunFor all go through Frame, which decides whether to wait in real time.
 */
#include "engine/core/HeadlessDriver.h"

#include <memory>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Transfers.h"

namespace engine {

HeadlessDriver::HeadlessDriver() : HeadlessDriver(Options{}) {}

HeadlessDriver::HeadlessDriver(Options options) {
  auto clock = std::make_unique<VirtualClock>(options.frameStep);
  clock_ = clock.get();
  Engine::SetClock(std::move(clock));
  Engine::SetHeadless(true);
  Random::Seed(options.seed);
}

void HeadlessDriver::SetFrameStep(double seconds) { clock_->SetFrameStep(seconds); }
double HeadlessDriver::frameStep() const { return clock_->frameStep(); }

void HeadlessDriver::Frame() {
  using std::chrono::steady_clock;
  if (Transfers::InFlight() > 0) {
    const auto step = std::chrono::duration_cast<steady_clock::duration>(std::chrono::duration<double>(clock_->frameStep()));
    // Without the wait, virtual time could run far ahead of a real transfer. With a 16.7 ms step
    // and the last frame begun 5 ms ago, this sleeps about 11.7 ms.
    std::this_thread::sleep_until(lastFrame_ + step);
  }
  lastFrame_ = steady_clock::now();
  Engine::Step();
}

void HeadlessDriver::Step(int frames) {
  for (int i = 0; i < frames; ++i) Frame();
}

bool HeadlessDriver::RunUntil(const std::function<bool()>& done, int maxFrames) {
  for (int frame = 0; maxFrames < 0 || frame < maxFrames; ++frame) {
    if (Engine::quitRequested()) return false;
    Frame();
    if (done()) return true;
  }
  return false;
}

void HeadlessDriver::RunFor(double seconds) {
  // The 1e-9 stops rounding from adding a frame: 0.5 s at 1/60 s takes 30 frames, even if their
  // sum falls just short.
  const double end = clock_->Now() + seconds - 1e-9;
  while (clock_->Now() < end) Frame();
}

double HeadlessDriver::now() const { return clock_->Now(); }

}  // namespace engine
