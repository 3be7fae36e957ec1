#pragma once
// The tutorial's tip, shown by the note field after a rewind: dragging it lets the song go on (the
// note field's DRAGTOUCH).
#include "engine/core/Component.h"
#include "engine/ui/PointerEvent.h"

namespace game {

class TutorialTip : public engine::Component, public engine::BeginDragHandler, public engine::DragHandler {
 protected:
  void OnBeginDrag(const engine::PointerEvent& event) override;
  void OnDrag(const engine::PointerEvent&) override {}
};

}  // namespace game
