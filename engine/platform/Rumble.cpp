/*
 * Rumbles game controllers through SDL, using one process-wide list of the controllers it has
 * opened. A play request starts SDL's controller support if needed, brings the list in line with
 * what is plugged in, then tries the devices until one accepts. Stopping and resetting work from
 * that list alone and never start SDL.
 */
#include "engine/platform/Rumble.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

struct Open {
  // The instance id stays with a device while it is connected, whereas a device index can shift
  // when another is unplugged, so entries are matched by id.
  SDL_JoystickID id = -1;
  SDL_GameController* controller = nullptr;
};

struct State {
  State() { open.reserve(8); }
  std::vector<Open> open;
  bool failed = false;  // SDL's game controller support would not start: asked once
};

State& S() {
  static State state;
  return state;
}

bool Started() {
  State& s = S();
  // Tested before the failure flag, so support started elsewhere is used even after a failed start
  // here.
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) return true;
  if (s.failed) return false;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    s.failed = true;
    Log::Warning(std::string("No controller rumble: SDL's game controller support does not start: ") + SDL_GetError());
    return false;
  }
  return true;
}

/// Opens the game controllers not open yet and lets the unplugged ones go.
void Refresh() {
  State& s = S();
  // The predicate also closes the handle, and it runs once per entry, so each unplugged controller
  // is closed exactly once as its entry goes.
  std::erase_if(s.open, [](const Open& o) {
    if (SDL_GameControllerGetAttached(o.controller)) return false;
    SDL_GameControllerClose(o.controller);
    return true;
  });
  const int count = SDL_NumJoysticks();
  for (int index = 0; index < count; ++index) {
    if (!SDL_IsGameController(index)) continue;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    // SDL counts repeated opens of one device; skipping those already listed keeps one open
    // matched by one close.
    if (std::any_of(s.open.begin(), s.open.end(), [id](const Open& o) { return o.id == id; })) continue;
    if (SDL_GameController* controller = SDL_GameControllerOpen(index)) s.open.push_back({id, controller});
  }
}

SDL_GameController* OpenWithId(SDL_JoystickID id) {
  for (const Open& o : S().open)
    if (o.id == id) return o.controller;
  return nullptr;
}

}  // namespace

bool Rumble::Play(std::uint32_t milliseconds) {
  if (Engine::headless() || !Started()) return false;
  Refresh();
  // In the order SDL lists the devices: the first connected one that has motors.
  const int count = SDL_NumJoysticks();
  for (int index = 0; index < count; ++index) {
    SDL_GameController* controller = OpenWithId(SDL_JoystickGetDeviceInstanceID(index));
    // SDL returns 0 when it accepts the rumble, so a controller without motors is passed over and
    // the next index is tried.
    if (controller && SDL_GameControllerRumble(controller, kStrength, kStrength, milliseconds) == 0) return true;
  }
  return false;
}

void Rumble::Stop() {
  for (const Open& o : S().open) SDL_GameControllerRumble(o.controller, 0, 0, 0);
}

int Rumble::OpenCount() { return static_cast<int>(S().open.size()); }

void Rumble::ResetClassState() {
  State& s = S();
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0)  // else SDL closed them when it stopped
    for (const Open& o : s.open) SDL_GameControllerClose(o.controller);
  s.open.clear();
}

}  // namespace engine
