#pragma once
// SDL's virtual joysticks for the rumble tests: a game controller (buttons A and B, the left stick)
// whose motors record what they are asked, or a plain joystick. Detached at the end.
#include <SDL.h>

namespace vpad {

struct Motors {
  int calls = 0;
  Uint16 low = 0, high = 0;
};

inline int SDLCALL RecordRumble(void* userdata, Uint16 low, Uint16 high) {
  auto* motors = static_cast<Motors*>(userdata);
  ++motors->calls;
  motors->low = low;
  motors->high = high;
  return 0;
}

/// A virtual game controller, with motors when `motors` is given; a plain joystick (a wheel) when
/// not `controller`.
class VirtualPad {
 public:
  VirtualPad(bool controller, Motors* motors) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = controller ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_WHEEL;
    desc.naxes = 2;
    desc.nbuttons = 2;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_A) | (1u << SDL_CONTROLLER_BUTTON_B);
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_LEFTX) | (1u << SDL_CONTROLLER_AXIS_LEFTY);
    desc.name = "Vantu test pad";
    desc.userdata = motors;
    if (motors) desc.Rumble = &RecordRumble;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index >= 0) id_ = SDL_JoystickGetDeviceInstanceID(index);
  }
  ~VirtualPad() { Detach(); }
  /// Unplugs it; device indices of the later joysticks move down, so it is found by its id.
  void Detach() {
    for (int index = 0; id_ >= 0 && index < SDL_NumJoysticks(); ++index)
      if (SDL_JoystickGetDeviceInstanceID(index) == id_) SDL_JoystickDetachVirtual(index);
    id_ = -1;
  }
  bool attached() const { return id_ >= 0; }

 private:
  SDL_JoystickID id_ = -1;
};

}  // namespace vpad
