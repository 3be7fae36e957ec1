/*
 * Advances the scaled and unscaled clocks together, once per BeginFrame. Only scaled time is
 * capped and multiplied by the time scale.
 */
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {
// The floor keeps the step above zero.
void Time::SetFixedDeltaTime(float seconds) { fixedDeltaTime_ = std::max(seconds, 0.0001f); }
void Time::SetTimeScale(float scale) { timeScale_ = std::max(scale, 0.0f); }
void Time::SetMaximumDeltaTime(float seconds) { maximumDeltaTime_ = std::max(seconds, 0.0001f); }

void Time::BeginFrame(double unscaledSeconds) {
  unscaledSeconds = std::max(unscaledSeconds, 0.0);
  ++frameCount_;
  unscaledDeltaTime_ = static_cast<float>(unscaledSeconds);
  unscaledTime_ += unscaledSeconds;
  // With the default cap, a 0.5 s frame at scale 2 adds about 0.667 to time_ but 0.5 to
  // unscaledTime_.
  const double counted = std::min(unscaledSeconds, static_cast<double>(maximumDeltaTime_));
  const double scaled = counted * timeScale_;
  deltaTime_ = static_cast<float>(scaled);
  time_ += scaled;
}

void Time::SetFixedStep(bool inside, double fixedTime) {
  inFixedStep_ = inside;
  fixedTime_ = fixedTime;
}

void Time::Reset() {
  deltaTime_ = unscaledDeltaTime_ = 0;
  time_ = unscaledTime_ = fixedTime_ = 0;
  fixedDeltaTime_ = 0.02f;
  timeScale_ = 1;
  maximumDeltaTime_ = 1.0f / 3;
  frameCount_ = 0;
  inFixedStep_ = false;
}

}  // namespace engine
