#pragma once
// An overlay canvas on the default 1080 x 1920 screen (one canvas unit per pixel, y up from the
// bottom), boxes placed by their screen rectangle, and a component that records every pointer event.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"

namespace uitest {

template <class T>
T* Must(T* pointer) {
  if (pointer == nullptr) std::abort();
  return pointer;
}

inline engine::Canvas* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
  auto* canvas = Must(Must(engine::GameObject::Create(name))->AddComponent<engine::Canvas>());
  canvas->sortingOrder = sortingOrder;
  canvas->Refresh();
  return canvas;
}

/// An image covering the screen rectangle from (x, y) (top-left, pixels) of w x h, under `parent`.
inline engine::Image* MakeBox(engine::Transform* parent, const std::string& name, float x, float y, float w, float h) {
  auto* object = Must(engine::GameObject::Create(name, parent));
  auto* rect = Must(object->AddComponent<engine::RectTransform>());
  rect->SetAnchors({0, 1}, {0, 1});  // the parent's top-left corner
  rect->SetPivot({0, 1});
  rect->SetSizeDelta({w, h});
  rect->SetAnchoredPosition({x, -y});
  return Must(object->AddComponent<engine::Image>());
}

/// One received event: its kind and the event as given.
struct Received {
  std::string kind;
  engine::PointerEvent event;
};

class Recorder : public engine::Component,
                 public engine::PointerDownHandler,
                 public engine::PointerUpHandler,
                 public engine::PointerEnterHandler,
                 public engine::PointerExitHandler,
                 public engine::PointerClickHandler,
                 public engine::BeginDragHandler,
                 public engine::DragHandler,
                 public engine::EndDragHandler {
 public:
  std::vector<Received> events;

  void OnPointerDown(const engine::PointerEvent& e) override { events.push_back({"down", e}); }
  void OnPointerUp(const engine::PointerEvent& e) override { events.push_back({"up", e}); }
  void OnPointerEnter(const engine::PointerEvent& e) override { events.push_back({"enter", e}); }
  void OnPointerExit(const engine::PointerEvent& e) override { events.push_back({"exit", e}); }
  void OnPointerClick(const engine::PointerEvent& e) override { events.push_back({"click", e}); }
  void OnBeginDrag(const engine::PointerEvent& e) override { events.push_back({"begin", e}); }
  void OnDrag(const engine::PointerEvent& e) override { events.push_back({"drag", e}); }
  void OnEndDrag(const engine::PointerEvent& e) override { events.push_back({"end", e}); }

  /// The kinds received, space-separated, leaving out enter and exit.
  std::string Kinds(bool withHover = false) const {
    std::string out;
    for (const Received& r : events) {
      if (!withHover && (r.kind == "enter" || r.kind == "exit")) continue;
      out += (out.empty() ? "" : " ") + r.kind;
    }
    return out;
  }
  /// The events of one kind.
  std::vector<engine::PointerEvent> Of(const std::string& kind) const {
    std::vector<engine::PointerEvent> out;
    for (const Received& r : events)
      if (r.kind == kind) out.push_back(r.event);
    return out;
  }
};

}  // namespace uitest

namespace engine {
inline void PrintTo(Vec2 v, std::ostream* out) { *out << "(" << v.x << ", " << v.y << ")"; }
}  // namespace engine
