#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Vec2 CanvasDrawContext::ToScreen(Vec2 local) const {
  return Canvas::WorldToScreen(canvas, localToWorld.MultiplyPoint(local));
}

RectTransform* Graphic::rectTransform() const {
  if (RectTransform* cached = rect_.Get()) return cached;
  RectTransform* found = gameObject()->GetComponent<RectTransform>();
  rect_ = found;
  return found;
}

void Graphic::Awake() {
  if (rectTransform() == nullptr) rect_ = gameObject()->AddComponent<RectTransform>();
}

}  // namespace engine
