/*
 * Gives seconds since construction, subtracting whole ticks before scaling so a large counter
 * costs no precision.
 */
#include "engine/core/Clock.h"

#include <SDL.h>

namespace engine {

RealClock::RealClock()
    : start_(SDL_GetPerformanceCounter()), period_(1.0 / static_cast<double>(SDL_GetPerformanceFrequency())) {}

double RealClock::Now() { return static_cast<double>(SDL_GetPerformanceCounter() - start_) * period_; }

}  // namespace engine
