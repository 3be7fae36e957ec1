#pragma once
// Keyboard, mouse and touch, frame by frame. SDL's events (while a window is open) and scripted
// events go into one queue; the Input phase of each frame takes the queue in order, so a press and
// a release queued for the same frame are both seen, and the UI receives every pointer step.
// Positions are screen pixels of the game's 9:16 content (origin top-left, y down).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Callback.h"
#include "engine/core/Math.h"

namespace engine {

enum class PointerAction : std::uint8_t { Down, Move, Up };

/// One step of one pointer: the mouse's left button (id Input::kMousePointerId) or a finger (id 0,
/// 1, ... in the order fingers touched, the lowest free id first).
struct PointerInput {
  PointerAction action = PointerAction::Move;
  int pointerId = 0;
  Vec2 position;
};

/// One event the game was given from outside it: from the window, or injected while
/// Input::SetInjectingFromOutside is on (a script's, a bot's), but not what the game injects itself
/// (a lane key's drag). A recording of a run's input keeps these.
struct InputEvent {
  enum class Kind : std::uint8_t { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, Scroll };
  Kind kind = Kind::PointerMove;
  int pointerId = 0;      ///< pointers: as PointerInput
  Vec2 position;          ///< pointers: screen pixels; Scroll: the notches
  std::int32_t key = 0;   ///< keys: the SDL key code
};

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended };

struct Touch {
  int fingerId = 0;
  Vec2 position;
  Vec2 deltaPosition;  ///< moved this frame, screen pixels
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  static constexpr int kMousePointerId = -1;
  static constexpr int kMaxTouches = 10;

  /// Keys by SDL key name ("Escape", "F2", "Space", "a"); unknown names are never pressed.
  /// Down and Up hold for the frame the key went down or up; GetKey while it is held.
  static bool GetKeyDown(std::string_view name);
  static bool GetKey(std::string_view name);
  static bool GetKeyUp(std::string_view name);
  /// The same by SDL key code (SDL_Keycode).
  static bool GetKeyDown(std::int32_t keycode);
  static bool GetKey(std::int32_t keycode);
  static bool GetKeyUp(std::int32_t keycode);
  /// The key codes that went down this frame, in the order they did. Valid until the next frame.
  static std::span<const std::int32_t> keysDown();
  /// A key's code by its SDL name, in any case (0 for an unknown name), and its SDL name ("" for
  /// an unknown code): KeyName(KeyCode("space")) is "Space".
  static std::int32_t KeyCode(std::string_view name);
  static std::string KeyName(std::int32_t keycode);

  /// Mouse position in screen pixels (the last one seen).
  static Vec2 mousePosition();
  /// Mouse buttons: 0 left, 1 right, 2 middle.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);

  /// Fingers on the screen this frame, including those lifted this frame (phase Ended).
  static int touchCount();
  /// The touch at `index` (0 .. touchCount() - 1); a default touch outside that range.
  static Touch GetTouch(int index);

  /// The mouse wheel's turn this frame, in notches: y above 0 away from the user, x above 0 to the
  /// right (a flipped wheel already turned back).
  static Vec2 mouseScrollDelta();

  /// This frame's pointer steps in the order they happened. Valid until the next frame.
  static std::span<const PointerInput> pointerEvents();
  /// This frame's events from outside the game, in the order they came (mouse buttons other than
  /// the left one are left out). Valid until the next frame.
  static std::span<const InputEvent> outsideEvents();
  /// While on, the Inject functions count as input from outside the game.
  static void SetInjectingFromOutside(bool outside);

  /// Scripted input, queued for the next Input phase exactly like SDL's events. Pointer id
  /// kMousePointerId drives the mouse's left button; ids from 0 drive fingers.
  static void InjectPointerDown(int pointerId, Vec2 screen);
  static void InjectPointerMove(int pointerId, Vec2 screen);
  static void InjectPointerUp(int pointerId, Vec2 screen);
  /// A turn of the mouse wheel by `notches`, as mouseScrollDelta reads it.
  static void InjectScroll(Vec2 notches);
  /// True when `name` is a key's SDL name (the names the Get and Inject functions take).
  static bool IsKeyName(std::string_view name);
  /// Keys by SDL key name; false (and nothing queued) for an unknown name.
  static bool InjectKeyDown(std::string_view name);
  static bool InjectKeyUp(std::string_view name);
  /// Down and up within one frame.
  static bool InjectKeyPress(std::string_view name);

  /// How window coordinates (as SDL's mouse events give them) become screen pixels; the UI module
  /// sets the window renderer's mapping. Identity until set; kept across engine resets.
  static void SetWindowToScreen(Callback<Vec2(Vec2)> map);

  /// Takes the queue for this frame: the Input phase calls it; later calls in the same frame do
  /// nothing. Reads SDL's events while SDL video runs and the engine is not headless.
  static void BeginFrame();

  /// Back to no pointers, keys or queued events (a class-wide reset; engine/platform/PlatformModule).
  static void ResetClassState();
  /// Adds BeginFrame to the Input phase (the installer of EngineSystem::Input).
  static void InstallFrameSystem();
};

}  // namespace engine
