#pragma once
// What the UI's event system tells a component about one pointer (the mouse or one finger), and the
// small interfaces a component implements to hear it. A handler is found from the object under the
// pointer upward: the nearest object with an active, enabled component of that interface gets the
// event (every such component on it). A drag stays with the object it began on until the pointer
// lifts, wherever the pointer goes.
#include "engine/core/Math.h"

namespace engine {

class GameObject;

struct PointerEvent {
  /// Input::kMousePointerId for the mouse, 0, 1, ... for fingers.
  int pointerId = 0;
  /// Screen pixels (origin top-left, y down), now.
  Vec2 position;
  /// Moved since the previous event of this pointer, screen pixels.
  Vec2 delta;
  /// Where the pointer went down.
  Vec2 pressPosition;
  /// The object that took the press, the object under the pointer (the topmost raycast target),
  /// and the object the drag belongs to; any may be null.
  GameObject* pressed = nullptr;
  GameObject* hovered = nullptr;
  GameObject* dragged = nullptr;
  bool dragging = false;
  /// A wheel event's turn in notches (Input::mouseScrollDelta); zero for the others.
  Vec2 scrollDelta;
};

class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEvent& event) = 0;
};

/// Sent to the object that took the press, wherever the pointer lifts.
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEvent& event) = 0;
};

class PointerEnterHandler {
 public:
  virtual ~PointerEnterHandler() = default;
  virtual void OnPointerEnter(const PointerEvent& event) = 0;
};

class PointerExitHandler {
 public:
  virtual ~PointerExitHandler() = default;
  virtual void OnPointerExit(const PointerEvent& event) = 0;
};

/// Press and release on the same object, with no drag in between.
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEvent& event) = 0;
};

/// Once the pointer has moved past the drag threshold; reported at the press position, so the
/// first drag event carries the whole move since the press.
class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  virtual void OnBeginDrag(const PointerEvent& event) = 0;
};

/// Each move of the pointer while its drag lasts. The drag's owner is found through this interface.
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnDrag(const PointerEvent& event) = 0;
};

class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  virtual void OnEndDrag(const PointerEvent& event) = 0;
};

/// A turn of the mouse wheel over the object (or a child without a scroll handler of its own).
class ScrollHandler {
 public:
  virtual ~ScrollHandler() = default;
  virtual void OnScroll(const PointerEvent& event) = 0;
};

}  // namespace engine
