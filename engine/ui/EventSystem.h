#pragma once
// Pointers into UI events. Every frame, in the Input phase, it takes Input's pointer steps in order
// and, per pointer id, raycasts the canvases (the topmost raycast target under the point, the canvas
// of highest sorting order first) and sends down, up, enter, exit, click, begin drag, drag and end
// drag to the handlers of PointerEvent.h. Each finger has its own press and drag, so two fingers
// drive two objects at once. A drag begins once the pointer has moved dragThreshold pixels from
// where it went down (so a tap with a shaky finger still clicks), and is then reported from the press
// point: no part of the move is lost. A turn of the mouse wheel goes to the scroll handler under the
// mouse.
#include <span>

#include "engine/core/Math.h"
#include "engine/platform/Input.h"

namespace engine {

class GameObject;
class Graphic;

class EventSystem {
 public:
  /// Screen pixels a pressed pointer must move before its drag begins (default 10; 0: at once).
  static float dragThreshold();
  static void SetDragThreshold(float pixels);

  /// The topmost raycast target under a screen point, or nullptr.
  static Graphic* Raycast(Vec2 screen);
  /// Handles pointer steps in order (the Input phase passes Input::pointerEvents()).
  static void Process(std::span<const PointerInput> steps);
  /// Sends a wheel turn (notches) to the nearest scroll handler above the target under `screen`
  /// (the Input phase passes the mouse's position and Input::mouseScrollDelta()).
  static void Scroll(Vec2 screen, Vec2 notches);

  /// Whether the pointer is over a raycast target (last known position).
  static bool IsPointerOverGameObject(int pointerId);
  /// The object a pointer's drag belongs to, or nullptr.
  static GameObject* DraggedObject(int pointerId);

  /// Forgets the pointers and the drag threshold (a class-wide reset).
  static void ResetClassState();
  /// Adds the pointer events to the Input phase and puts the canvases on screen (the installer of
  /// EngineSystem::UiEvents).
  static void InstallFrameSystem();
};

}  // namespace engine
