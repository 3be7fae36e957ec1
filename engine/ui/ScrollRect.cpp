/*
 * Moves a content rect inside a view by drag, wheel, glide and spring. The drag and wheel handlers
 * propose an anchored position, OffsetAfter tells how far that would leave the view's edges
 * uncovered, and SetContentPosition writes the result while holding locked axes still. Update
 * stops a glide when a press lands on the view. LateUpdate then applies velocity_ and the spring,
 * samples the velocity of a running drag, and raises onValueChanged if the content moved since the
 * last frame. Edges are compared in the view's local space.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/ui/RectMask.h"

namespace engine {
namespace {

/// A spring this near its edge (units), coming back, is put on the edge.
constexpr float kSettled = 0.5f;
/// Offsets below this (units) are the rounding of the content's corners.
constexpr float kRounding = 0.001f;
/// A glide slower than this (units a second) stops.
constexpr float kStopSpeed = 1;

// Returns a reference, so the loop in LateUpdate writes straight into velocity_ and the position.
float& Axis(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }

/// Critically damped approach of `target`, as a spring of about `smoothTime` seconds.
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
  // Keeps omega finite when the smooth time is zero or negative.
  smoothTime = std::max(smoothTime, 0.0001f);
  const float omega = 2 / smoothTime;
  const float x = omega * dt;
  const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float pull = (speed + omega * change) * dt;
  speed = (speed - omega * pull) * decay;
  float out = target + (change + pull) * decay;
  if ((target - current > 0) == (out > target)) {  // passed the target: stop on it
    out = target;
    speed = 0;
  }
  return out;
}

/// How far a content pulled `over` units past an edge shows past it: less and less as it is pulled.
float Rubber(float over, float viewSize) {
  // Without a view size there is nothing to scale by, and the division below would fail.
  if (viewSize <= 0) return 0;
  // Approaches viewSize without reaching it and keeps the sign of over. In a view of 400, a pull
  // of 400 shows as about 142.
  return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

// A missing object and an object without a RectTransform both warn and give nullptr. For the
// content that turns scrolling off; for the viewport, viewRect falls back to this object's own
// rect.
RectTransform* RectAt(const Transform* from, const std::string& path, const char* what) {
  const Transform* t = from->Find(path);
  RectTransform* rect = t != nullptr ? t->gameObject()->GetComponent<RectTransform>() : nullptr;
  if (rect == nullptr) Log::Warning("ScrollRect on " + from->gameObject()->name() + ": no " + what + " at \"" + path + "\"");
  return rect;
}

}  // namespace

// Copies the settings only. Listeners, the drag under way, the velocity and the remembered
// position stay with the original, and a new setting has to be added to this list.
ScrollRect::ScrollRect(const ScrollRect& other)
    : Component(other),
      BeginDragHandler(),
      DragHandler(),
      EndDragHandler(),
      ScrollHandler(),
      content(other.content),
      viewport(other.viewport),
      contentPath(other.contentPath),
      viewportPath(other.viewportPath),
      horizontal(other.horizontal),
      vertical(other.vertical),
      movementType(other.movementType),
      elasticity(other.elasticity),
      inertia(other.inertia),
      decelerationRate(other.decelerationRate),
      scrollSensitivity(other.scrollSensitivity) {}

void ScrollRect::Awake() {
  if (!contentPath.empty()) content = RectAt(transform(), contentPath, "content");
  if (!viewportPath.empty()) viewport = RectAt(transform(), viewportPath, "viewport");
  // Asked for after the paths are resolved; earlier, the mask could land on this object instead of
  // the viewport.
  RectTransform* view = viewRect();
  if (view != nullptr && view->gameObject()->GetComponent<RectMask>() == nullptr)
    view->gameObject()->AddComponent<RectMask>();
}

// A drag flag left set would make OnBeginDrag refuse new drags until a matching OnEndDrag came.
void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity_ = {};
}

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* view = viewport.Get()) return view;
  return gameObject()->GetComponent<RectTransform>();
}

Rect ScrollRect::viewBounds() const {
  const RectTransform* view = viewRect();
  return view != nullptr ? view->rect() : Rect{};
}

// Takes the content's corners through world space into the view's local space and boxes them, so a
// scaled or rotated content is measured as it appears in the view.
Rect ScrollRect::contentBounds() const {
  const RectTransform* c = content.Get();
  const RectTransform* view = viewRect();
  if (c == nullptr || view == nullptr) return {};
  Vec3 corners[4];
  c->GetWorldCorners(corners);
  const Mat4 toView = view->transform()->worldToLocal();
  Vec2 lo = toView.MultiplyPoint(corners[0]).xy(), hi = lo;
  for (const Vec3& corner : corners) {
    const Vec2 p = toView.MultiplyPoint(corner).xy();
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Returns the correction to add after moving the content by delta, so that no gap shows at an
// edge; it is zero when the edges are covered. For a view from 0 to 400 and a content from -600 to
// 400, a delta.y of -50 puts the top at 350 and gives an offset of 50.
Vec2 ScrollRect::OffsetAfter(Vec2 delta) const {
  Vec2 offset;
  const RectTransform* c = content.Get();
  if (movementType == ScrollMovement::Unrestricted || c == nullptr) return offset;
  const Rect view = viewBounds();
  Rect bounds = contentBounds();
  // A content smaller than the view lies where its pivot puts it (a top pivot: at the top).
  const Vec2 pivot = c->pivot();
  // Once the bounds are at least as large as the view, only one of the two edges on an axis can be
  // inside it, so the else branches below miss nothing.
  if (bounds.width < view.width) {
    bounds.x -= (view.width - bounds.width) * pivot.x;
    bounds.width = view.width;
  }
  // With a view of 400, a content of 100 and a top pivot, the bounds grow 300 downwards, so the
  // content's top is what gets held to the view's top.
  if (bounds.height < view.height) {
    bounds.y -= (view.height - bounds.height) * pivot.y;
    bounds.height = view.height;
  }
  if (horizontal) {
    const float lo = bounds.xMin() + delta.x, hi = bounds.xMax() + delta.x;
    if (lo > view.xMin()) offset.x = view.xMin() - lo;
    else if (hi < view.xMax()) offset.x = view.xMax() - hi;
  }
  if (vertical) {
    const float lo = bounds.yMin() + delta.y, hi = bounds.yMax() + delta.y;
    if (hi < view.yMax()) offset.y = view.yMax() - hi;
    else if (lo > view.yMin()) offset.y = view.yMin() - lo;
  }
  return offset;
}

void ScrollRect::SetContentPosition(Vec2 position) {
  RectTransform* c = content.Get();
  if (c == nullptr) return;
  const Vec2 now = c->anchoredPosition();
  if (!horizontal) position.x = now.x;
  if (!vertical) position.y = now.y;
  if (!(position == now)) c->SetAnchoredPosition(position);
}

// 0 is the left or bottom end and 1 the right or top. Nothing is clamped, so a content pulled past
// an edge reads outside 0 to 1. An axis on which the content fits keeps the Vec2 default.
Vec2 ScrollRect::normalizedPosition() const {
  const Rect view = viewBounds(), bounds = contentBounds();
  Vec2 out;
  if (bounds.width > view.width) out.x = (view.xMin() - bounds.xMin()) / (bounds.width - view.width);
  if (bounds.height > view.height) out.y = (view.yMin() - bounds.yMin()) / (bounds.height - view.height);
  return out;
}

void ScrollRect::SetNormalizedPosition(Vec2 position) {
  SetHorizontalNormalizedPosition(position.x);
  SetVerticalNormalizedPosition(position.y);
}

// The inverse of normalizedPosition: with a view of 400 and a content of 1000, x = 0.25 puts the
// content's left edge 150 left of the view's. It writes the position directly, so it also works
// while horizontal is off, and it does nothing when the content fits.
void ScrollRect::SetHorizontalNormalizedPosition(float x) {
  RectTransform* c = content.Get();
  const Rect view = viewBounds(), bounds = contentBounds();
  if (c == nullptr || bounds.width <= view.width) return;
  const float target = view.xMin() - x * (bounds.width - view.width);
  c->SetAnchoredPosition(c->anchoredPosition() + Vec2{target - bounds.xMin(), 0});
  velocity_.x = 0;
}

void ScrollRect::SetVerticalNormalizedPosition(float y) {
  RectTransform* c = content.Get();
  const Rect view = viewBounds(), bounds = contentBounds();
  if (c == nullptr || bounds.height <= view.height) return;
  const float target = view.yMin() - y * (bounds.height - view.height);
  c->SetAnchoredPosition(c->anchoredPosition() + Vec2{0, target - bounds.yMin()});
  velocity_.y = 0;
}

void ScrollRect::OnBeginDrag(const PointerEvent& event) {
  const RectTransform* view = viewRect();
  const RectTransform* c = content.Get();
  if (dragging_ || view == nullptr || c == nullptr) return;  // a second finger does not take over
  if (!view->ScreenPointToLocalPoint(event.position, pointerStart_)) return;
  // OnDrag works from this start and pointerStart_, not from the previous event, so rounding and
  // rubber banding do not add up over a drag.
  contentStart_ = c->anchoredPosition();
  dragging_ = true;
  dragPointer_ = event.pointerId;
  velocity_ = {};
}

void ScrollRect::OnDrag(const PointerEvent& event) {
  const RectTransform* view = viewRect();
  const RectTransform* c = content.Get();
  if (!dragging_ || event.pointerId != dragPointer_ || view == nullptr || c == nullptr) return;
  Vec2 local;
  if (!view->ScreenPointToLocalPoint(event.position, local)) return;
  Vec2 position = contentStart_ + (local - pointerStart_);
  // The bounds are measured where the content is now, so OffsetAfter needs the step from there,
  // not from the drag's start.
  const Vec2 offset = OffsetAfter(position - c->anchoredPosition());
  position += offset;
  // The offset has already put the content on the edge. Subtracting its rubber value moves it back
  // out by the shortened distance.
  if (movementType == ScrollMovement::Elastic) {
    const Rect v = viewBounds();
    if (offset.x != 0) position.x -= Rubber(offset.x, v.width);
    if (offset.y != 0) position.y -= Rubber(offset.y, v.height);
  }
  SetContentPosition(position);
}

// Only the finger that began the drag ends it. The velocity is kept, and LateUpdate glides on with
// it.
void ScrollRect::OnEndDrag(const PointerEvent& event) {
  if (event.pointerId == dragPointer_) dragging_ = false;
}

void ScrollRect::OnScroll(const PointerEvent& event) {
  const RectTransform* c = content.Get();
  if (c == nullptr || dragging_) return;
  Vec2 turn = event.scrollDelta;
  if (vertical && !horizontal) {
    // With a single scrolling axis the larger of the two turns drives it, so a sideways wheel also
    // scrolls a vertical list.
    if (std::fabs(turn.x) > std::fabs(turn.y)) turn.y = turn.x;
    turn.x = 0;
  } else if (horizontal && !vertical) {
    // The sign flips so that turning the wheel away moves the content right, back towards its left
    // end.
    if (std::fabs(turn.y) > std::fabs(turn.x)) turn.x = -turn.y;
    turn.y = 0;
  }
  // Turned away from the user, the wheel shows what lies above (or to the right): the content moves
  // down (or left).
  Vec2 position = c->anchoredPosition() + Vec2{-turn.x, -turn.y} * scrollSensitivity;
  // The whole offset is applied even for Elastic, so the wheel stops at the edge without
  // stretching past it.
  if (movementType != ScrollMovement::Unrestricted) position += OffsetAfter(position - c->anchoredPosition());
  velocity_ = {};
  SetContentPosition(position);
}

// Reads the raw pointer events because a press that does not turn into a drag does not reach
// OnBeginDrag, yet should stop the glide. A content past its edge still springs back, since
// LateUpdate also acts on the offset alone.
void ScrollRect::Update() {
  if (dragging_ || (velocity_.x == 0 && velocity_.y == 0)) return;
  const RectTransform* view = viewRect();
  if (view == nullptr) return;
  for (const PointerInput& step : Input::pointerEvents())
    if (step.action == PointerAction::Down && view->ContainsScreenPoint(step.position)) velocity_ = {};
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.Get();
  if (c == nullptr) return;
  const float dt = Time::unscaledDeltaTime();
  Vec2 offset = OffsetAfter({});
  if (std::fabs(offset.x) < kRounding) offset.x = 0;  // on the edge, as near as the matrices tell
  if (std::fabs(offset.y) < kRounding) offset.y = 0;
  // An offset counts as movement too, so a content let go past its edge springs back even from
  // rest.
  const bool moving = velocity_.x != 0 || velocity_.y != 0 || offset.x != 0 || offset.y != 0;
  if (!dragging_ && moving && dt > 0) {
    Vec2 position = c->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
      float& speed = Axis(velocity_, axis);
      float& at = Axis(position, axis);
      const float over = Axis(offset, axis);
      if (movementType == ScrollMovement::Elastic && over != 0) {
        // The product is negative while the content is still heading outwards; then it must not
        // snap, and the spring turns it round first.
        if (std::fabs(over) < kSettled && speed * over >= 0) {
          at += over;
          speed = 0;
          continue;
        }
        at = SmoothDamp(at, at + over, speed, elasticity, dt);
      } else if (inertia) {
        // Raising the rate to dt makes the slowdown independent of the frame rate: with a rate of
        // 0.5, a speed of 800 is 400 after one second, however many frames that took.
        speed *= std::pow(decelerationRate, dt);
        if (std::fabs(speed) < kStopSpeed) speed = 0;
        at += speed * dt;
      } else {
        speed = 0;
      }
    }
    // Clamped content may have glided past the edge in the loop above, so the step is cut back
    // before it is written.
    if (movementType == ScrollMovement::Clamped) position += OffsetAfter(position - c->anchoredPosition());
    SetContentPosition(position);
  }
  const Vec2 now = c->anchoredPosition();
  // Blends in the speed of the last frame instead of taking it whole, so one uneven frame does not
  // decide the glide: at 60 frames a second each frame counts for about a sixth.
  if (dragging_ && inertia && dt > 0 && hasPrevious_)
    velocity_ = Lerp(velocity_, (now - previousPosition_) / dt, dt * 10);
  // The first frame has nothing to compare with and raises no event. The position was read before
  // the call, so a move made by a listener is reported in the next frame.
  if (hasPrevious_ && !(now == previousPosition_)) {
    previousPosition_ = now;
    onValueChanged.Invoke(normalizedPosition());
  }
  previousPosition_ = now;
  hasPrevious_ = true;
}

}  // namespace engine
