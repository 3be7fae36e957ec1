/*
 * Turns each frame's pointer steps into calls on UI handlers, working on one static state that
 * holds a fixed table of pointer records. UiFrame passes the steps to Process; Handle finds the
 * pointer's record, MoveTo raycasts and updates hover and drag, and Press and Release open and
 * close a press. Handlers run in the middle of these steps and may change the tree, so records
 * hold weak references and Execute checks its target for life. The raycast walks the canvases in
 * draw order and lets the last match win.
 */
#include "engine/ui/EventSystem.h"

#include <array>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Weak.h"
#include "engine/render/Renderer.h"
#include "engine/render/WindowRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

constexpr float kDefaultDragThreshold = 10;
constexpr std::size_t kMaxPointers = 16;

/// What one pointer is doing.
struct PointerRecord {
  int id = 0;
  bool used = false;
  bool down = false;
  bool dragging = false;
  // Set by a press and cleared when its drag begins, so a release after a drag is no click.
  bool eligibleForClick = false;
  Vec2 position, delta, pressPosition;
  // `dragged` is filled at the press, before any drag has begun; `dragging` tells whether one
  // runs.
  Weak<GameObject> pressed, hovered, dragged;
};

struct EventState {
  std::array<PointerRecord, kMaxPointers> pointers{};
  float dragThreshold = kDefaultDragThreshold;
  int screenSource = 0;
};

EventState& E() {
  static EventState state;
  return state;
}

/// The canvases' quads are drawn from a renderer screen source. It is put back every frame, so an
/// engine reset that empties the renderer's sources (in whatever order resets run) cannot lose it.
void KeepScreenSource() {
  // Removing before adding keeps one source registered; without it, each frame would add another
  // drawing of the canvases.
  Renderer::RemoveScreenSource(E().screenSource);
  E().screenSource = Renderer::AddScreenSource([] { Canvas::DrawAll(); });
}

void UiFrame() {
  Input::BeginFrame();
  EventSystem::Process(Input::pointerEvents());
  const Vec2 wheel = Input::mouseScrollDelta();
  if (wheel.x != 0 || wheel.y != 0) EventSystem::Scroll(Input::mousePosition(), wheel);
  KeepScreenSource();
}

template <class H>
bool Handles(const GameObject* object) {
  for (int i = 0; i < object->componentCount(); ++i) {
    Component* c = object->GetComponentAt(i);
    if (c->IsAlive() && c->isActiveAndEnabled() && dynamic_cast<H*>(c) != nullptr) return true;
  }
  return false;
}

/// The nearest object from `from` upward with an active handler of kind H.
template <class H>
GameObject* FindHandler(GameObject* from) {
  for (Transform* t = from != nullptr ? from->transform() : nullptr; t != nullptr; t = t->parent())
    if (t->gameObject()->IsAlive() && Handles<H>(t->gameObject())) return t->gameObject();
  return nullptr;
}

/// Calls `method` on every active handler of kind H on `target`.
template <class H>
void Execute(GameObject* target, const PointerEvent& event, void (H::*method)(const PointerEvent&)) {
  if (target == nullptr || !target->IsAlive()) return;
  // The count is read anew each turn because a handler may add or remove components. A handler may
  // also destroy the target, which ends the loop.
  for (int i = 0; i < target->componentCount(); ++i) {
    Component* c = target->GetComponentAt(i);
    if (!c->IsAlive() || !c->isActiveAndEnabled()) continue;
    if (H* handler = dynamic_cast<H*>(c)) (handler->*method)(event);
    if (!target->IsAlive()) return;
  }
}

PointerEvent MakeEvent(const PointerRecord& r) {
  PointerEvent e;
  e.pointerId = r.id;
  e.position = r.position;
  e.delta = r.delta;
  e.pressPosition = r.pressPosition;
  e.pressed = r.pressed.Get();
  e.hovered = r.hovered.Get();
  e.dragged = r.dragged.Get();
  e.dragging = r.dragging;
  return e;
}

GameObject* CommonAncestor(GameObject* a, GameObject* b) {
  // With a null side there is no common parent, so Hover walks the other chain up to the root.
  if (a == nullptr || b == nullptr) return nullptr;
  for (Transform* t = a->transform(); t != nullptr; t = t->parent())
    if (b->transform()->IsChildOf(t)) return t->gameObject();
  return nullptr;
}

/// Exits the objects the pointer left and enters the ones it came over, up to their common parent.
void Hover(PointerRecord& r, GameObject* over) {
  GameObject* old = r.hovered.Get();
  if (old == over) return;
  GameObject* common = CommonAncestor(old, over);
  // The record is switched before any handler runs, so exit and enter events both carry the new
  // object as `hovered`. Going from one button to its sibling on a panel exits the first and
  // enters the second, while the panel, their common parent, hears nothing.
  r.hovered = over;
  const PointerEvent event = MakeEvent(r);
  for (Transform* t = old != nullptr ? old->transform() : nullptr; t != nullptr && t->gameObject() != common;
       t = t->parent())
    Execute<PointerExitHandler>(t->gameObject(), event, &PointerExitHandler::OnPointerExit);
  for (Transform* t = over != nullptr ? over->transform() : nullptr; t != nullptr && t->gameObject() != common;
       t = t->parent())
    Execute<PointerEnterHandler>(t->gameObject(), event, &PointerEnterHandler::OnPointerEnter);
}

void Drag(PointerRecord& r) {
  if (!r.dragged) return;
  if (!r.dragging) {
    // With threshold 10 and a press at (100, 100), a move to (106, 100) covers 6 pixels and sends
    // nothing. A move on to (112, 100) begins the drag at (100, 100) with no delta, and the first
    // OnDrag carries (12, 0) instead of the last step of 6.
    const float threshold = E().dragThreshold;
    if (Distance(r.position, r.pressPosition) < threshold) return;
    r.dragging = true;
    r.eligibleForClick = false;
    PointerEvent begin = MakeEvent(r);
    begin.position = r.pressPosition;
    begin.delta = {};
    Execute<BeginDragHandler>(r.dragged.Get(), begin, &BeginDragHandler::OnBeginDrag);
    r.delta = r.position - r.pressPosition;  // the first drag carries the whole move since the press
    // If another object took the press, it gets its up event now, and clearing `pressed` keeps
    // Release from sending a second. When one object has both press and drag, its up event waits
    // for the release.
    GameObject* pressed = r.pressed.Get();
    if (pressed != nullptr && pressed != r.dragged.Get()) {
      r.pressed = nullptr;  // the drag takes the pointer over from the press
      Execute<PointerUpHandler>(pressed, MakeEvent(r), &PointerUpHandler::OnPointerUp);
    }
  }
  Execute<DragHandler>(r.dragged.Get(), MakeEvent(r), &DragHandler::OnDrag);
}

// Hover is updated before the drag, so a drag event already names the object now under the
// pointer.
void MoveTo(PointerRecord& r, Vec2 position) {
  r.delta = position - r.position;
  r.position = position;
  const Graphic* hit = EventSystem::Raycast(position);
  Hover(r, hit != nullptr ? hit->gameObject() : nullptr);
  if (r.down) Drag(r);
}

/// The object a press goes to: the nearest down handler, else the nearest up or click handler.
GameObject* PressTarget(GameObject* over) {
  // A down handler further up wins even over a closer click handler: on a click-only icon in a
  // panel that handles down, the press goes to the panel, and Release then sends the icon no
  // click.
  if (GameObject* down = FindHandler<PointerDownHandler>(over)) return down;
  for (Transform* t = over != nullptr ? over->transform() : nullptr; t != nullptr; t = t->parent()) {
    GameObject* object = t->gameObject();
    if (object->IsAlive() && (Handles<PointerUpHandler>(object) || Handles<PointerClickHandler>(object))) return object;
  }
  return nullptr;
}

void Press(PointerRecord& r) {
  r.down = true;
  r.dragging = false;
  r.eligibleForClick = true;
  r.pressPosition = r.position;
  r.delta = {};
  GameObject* over = r.hovered.Get();
  r.pressed = PressTarget(over);
  // Looked up apart from the press target, so a button can take the press while the list around it
  // gets the drag.
  r.dragged = FindHandler<DragHandler>(over);
  Execute<PointerDownHandler>(r.pressed.Get(), MakeEvent(r), &PointerDownHandler::OnPointerDown);
}

void Release(PointerRecord& r) {
  // One snapshot serves up, click and end drag, in that order. The record is cleared only
  // afterwards, so DraggedObject still names the object during OnEndDrag.
  const PointerEvent event = MakeEvent(r);
  GameObject* pressed = r.pressed.Get();
  Execute<PointerUpHandler>(pressed, event, &PointerUpHandler::OnPointerUp);
  // The nearest click handler under the pointer now must be the object pressed. The graphics hit
  // may differ: pressing a button's label and lifting over its icon still clicks the button.
  if (pressed != nullptr && r.eligibleForClick && FindHandler<PointerClickHandler>(r.hovered.Get()) == pressed)
    Execute<PointerClickHandler>(pressed, event, &PointerClickHandler::OnPointerClick);
  if (r.dragging) Execute<EndDragHandler>(r.dragged.Get(), event, &EndDragHandler::OnEndDrag);
  r.down = r.dragging = r.eligibleForClick = false;
  r.pressed = nullptr;
  r.dragged = nullptr;
}

PointerRecord* Record(int id, bool create) {
  PointerRecord* free = nullptr;
  // The whole table is searched for the id before a free slot is taken, since a freed slot may lie
  // in front of the pointer's own record.
  for (PointerRecord& r : E().pointers) {
    if (r.used && r.id == id) return &r;
    if (!r.used && free == nullptr) free = &r;
  }
  if (!create || free == nullptr) return nullptr;
  *free = PointerRecord{};
  free->used = true;
  free->id = id;
  return free;
}

void Handle(const PointerInput& step) {
  PointerRecord* r = Record(step.pointerId, true);
  if (r == nullptr) return;  // more pointers at once than we follow
  switch (step.action) {
    case PointerAction::Down:
      // Must come before MoveTo, which would otherwise report the jump to the new position as a
      // drag of the old press.
      if (r->down) Release(*r);  // a press whose release never came
      MoveTo(*r, step.position);
      r->delta = {};
      Press(*r);
      break;
    case PointerAction::Move:
      MoveTo(*r, step.position);
      break;
    case PointerAction::Up:
      // The last stretch is handled as a move first, so the final drag and the click's hover test
      // match the lifting point. An unmoved pointer gets no empty drag.
      if (r->down && !(step.position == r->position)) MoveTo(*r, step.position);
      r->position = step.position;
      if (r->down) Release(*r);
      if (step.pointerId != Input::kMousePointerId) {  // a lifted finger leaves everything
        // The exits go out before the record is wiped, because Hover reads the old object from it.
        // The mouse keeps its record and its hover.
        Hover(*r, nullptr);
        *r = PointerRecord{};
      }
      break;
  }
}

/// The last raycast target under `screen` in the tree of `t` (drawn last, so on top); a mask that
/// leaves the point out hides its children.
void RaycastTree(const Canvas& canvas, const Transform* t, const Mat4& toWorld, bool blocks, Vec2 screen,
                 Graphic*& hit) {
  const GameObject* object = t->gameObject();
  const int count = object->componentCount();
  for (int i = 0; i < count; ++i) {
    // A group that lets pointers through doesn't end the walk: one further down that ignores its
    // parents can turn hits on again.
    const auto* group = dynamic_cast<const CanvasGroup*>(object->GetComponentAt(i));
    if (group != nullptr && group->IsAlive() && group->enabled())
      blocks = group->ignoreParentGroups ? group->blocksRaycasts : blocks && group->blocksRaycasts;
  }
  if (blocks) {
    for (int i = 0; i < count; ++i) {
      auto* graphic = dynamic_cast<Graphic*>(object->GetComponentAt(i));
      if (graphic == nullptr || !graphic->raycastTarget || !graphic->isActiveAndEnabled()) continue;
      const RectTransform* rect = graphic->rectTransform();
      Vec2 local;
      if (rect != nullptr && RectTransform::ScreenPointToLocalPoint(&canvas, toWorld, screen, local) &&
          rect->rect().Contains(local))
        hit = graphic;
    }
  }
  // Tested after this object's own graphics, so a mask limits its children but not a graphic
  // beside it on the same object.
  for (int i = 0; i < count; ++i) {
    const auto* mask = dynamic_cast<const RectMask*>(object->GetComponentAt(i));
    if (mask != nullptr && mask->isActiveAndEnabled() && !RectMask::Contains(mask->ScreenBox(&canvas, toWorld), screen))
      return;
  }
  for (int i = 0; i < t->childCount(); ++i) {
    const Transform* child = t->GetChild(i);
    if (child->gameObject()->IsAlive() && child->gameObject()->activeSelf())
      RaycastTree(canvas, child, toWorld * child->localMatrix(), blocks, screen, hit);
  }
}

}  // namespace

float EventSystem::dragThreshold() { return E().dragThreshold; }
// Negative values become 0, at which the next move step starts the drag.
void EventSystem::SetDragThreshold(float pixels) { E().dragThreshold = pixels > 0 ? pixels : 0; }

Graphic* EventSystem::Raycast(Vec2 screen) {
  Graphic* hit = nullptr;
  for (const Canvas* canvas : Canvas::RootsInDrawOrder()) {
    const Transform* t = canvas->transform();
    RaycastTree(*canvas, t, t->localToWorld(), true, screen, hit);
  }
  return hit;
}

void EventSystem::Process(std::span<const PointerInput> steps) {
  for (const PointerInput& step : steps) Handle(step);
}

// Raycasts afresh instead of reading the mouse's record, so it needs no earlier pointer step.
void EventSystem::Scroll(Vec2 screen, Vec2 notches) {
  const Graphic* hit = Raycast(screen);
  GameObject* over = hit != nullptr ? hit->gameObject() : nullptr;
  GameObject* target = FindHandler<ScrollHandler>(over);
  if (target == nullptr) return;
  PointerEvent event;
  event.pointerId = Input::kMousePointerId;
  event.position = event.pressPosition = screen;
  event.hovered = over;
  event.scrollDelta = notches;
  Execute<ScrollHandler>(target, event, &ScrollHandler::OnScroll);
}

bool EventSystem::IsPointerOverGameObject(int pointerId) {
  const PointerRecord* r = Record(pointerId, false);
  return r != nullptr && r->hovered;
}

// Null between the press and the threshold, although the record already holds the drag's future
// owner.
GameObject* EventSystem::DraggedObject(int pointerId) {
  const PointerRecord* r = Record(pointerId, false);
  return r != nullptr && r->dragging ? r->dragged.Get() : nullptr;
}

// Drops presses and drags without sending up, end drag or exit events. screenSource stays, because
// KeepScreenSource needs the id to remove the old source.
void EventSystem::ResetClassState() {
  E().pointers = {};
  E().dragThreshold = kDefaultDragThreshold;
}

void EventSystem::InstallFrameSystem() {
  Engine::AddSystem(FramePhase::Input, &UiFrame);
  // The target is looked up on each call, so a change of render target takes effect at once. With
  // a target that is no WindowRenderer the point passes unchanged.
  Input::SetWindowToScreen([](Vec2 p) {
    const auto* window = dynamic_cast<const WindowRenderer*>(Renderer::target());
    return window != nullptr ? window->WindowToScreen(p) : p;
  });
  KeepScreenSource();
}

}  // namespace engine
