#include "engine/core/HeadlessDriver.h"

#include <memory>

#include "engine/core/Engine.h"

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

void HeadlessDriver::Step(int frames) {
  for (int i = 0; i < frames; ++i) Engine::Step();
}

bool HeadlessDriver::RunUntil(const std::function<bool()>& done, int maxFrames) {
  return Engine::RunUntil(done, maxFrames);
}

void HeadlessDriver::RunFor(double seconds) {
  const double end = clock_->Now() + seconds - 1e-9;
  while (clock_->Now() < end) Engine::Step();
}

double HeadlessDriver::now() const { return clock_->Now(); }

}  // namespace engine
