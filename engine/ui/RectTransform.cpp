/*
 * Lays out rects from anchors, pivot and size delta, and converts points between screen and local
 * space. Rects are computed on demand by asking up through the parents, while positions are stored
 * in the transform's localPosition. Setters for anchors, pivot and size therefore go through
 * Change, which rewrites the position and passes the shift down to the children.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {
namespace {

float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

/// The rect of a rect transform whose parent's rect is `parent`.
Rect RectFor(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 sizeDelta) {
  // The span between the anchors plus sizeDelta: with a parent 400 wide, anchors at 0 and 1 and a
  // delta of -20, the width is 380. The pivot is the local origin, so at 0.5 the rect starts at x
  // -190.
  const Vec2 size = Mul(parent.size(), anchorMax - anchorMin) + sizeDelta;
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

}  // namespace

RectTransform* RectTransform::parentRect() const {
  const Transform* parent = transform()->parent();
  return parent != nullptr ? parent->gameObject()->GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const {
  // Overwritten on the way to the root, so the canvas furthest up wins over nested ones.
  Canvas* outermost = nullptr;
  for (const Transform* t = transform(); t != nullptr; t = t->parent())
    if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) outermost = c;
  return outermost;
}

Rect RectTransform::ParentRectOrEmpty() const {
  const RectTransform* parent = parentRect();
  // Without a parent rect the anchors have no effect: the size is sizeDelta alone and positions
  // count from the origin.
  return parent != nullptr ? parent->rect() : Rect{};
}

Vec2 RectTransform::AnchorReference(const Rect& parent) const {
  const Vec2 min{parent.xMin(), parent.yMin()};
  // The point between the anchors at the pivot's fraction, in the parent's space. For a parent
  // from x -200 to 200, anchors at 0.25 and 0.75 and pivot 0.5, that is fraction 0.5, or x 0.
  return min + Mul(parent.size(), anchorMin_ + Mul(anchorMax_ - anchorMin_, pivot_));
}

Rect RectTransform::rect() const { return RectFor(ParentRectOrEmpty(), anchorMin_, anchorMax_, pivot_, sizeDelta_); }

Vec2 RectTransform::anchoredPosition() const {
  return transform()->localPosition.xy() - AnchorReference(ParentRectOrEmpty());
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
  const Vec2 at = AnchorReference(ParentRectOrEmpty()) + position;
  transform()->localPosition.x = at.x;
  transform()->localPosition.y = at.y;
}

template <class F>
void RectTransform::Change(F&& change) {
  // Both values must be read before `change` runs, as they depend on the old fields. Moving the
  // anchors from 0.5 to 0 in a parent from x -200 to 200 keeps an anchored x of 10, so
  // localPosition.x goes from 10 to -190.
  const Vec2 anchored = anchoredPosition();
  const Rect before = rect();
  change();
  SetAnchoredPosition(anchored);
  ChildrenFollow(before);
}

void RectTransform::SetAnchorMin(Vec2 anchor) {
  Change([&] { anchorMin_ = anchor; });
}
void RectTransform::SetAnchorMax(Vec2 anchor) {
  Change([&] { anchorMax_ = anchor; });
}
void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  Change([&] {
    anchorMin_ = min;
    anchorMax_ = max;
  });
}
void RectTransform::SetPivot(Vec2 pivot) {
  Change([&] { pivot_ = pivot; });
}
void RectTransform::SetSizeDelta(Vec2 size) {
  Change([&] { sizeDelta_ = size; });
}
void RectTransform::SetSize(Vec2 size) {
  const Vec2 span = Mul(ParentRectOrEmpty().size(), anchorMax_ - anchorMin_);
  SetSizeDelta(size - span);
}

void RectTransform::ChildrenFollow(const Rect& before) {
  const Rect after = rect();
  // An unchanged rect moves no child's reference point, so the walk down ends here.
  if (after == before) return;
  const Transform* t = transform();
  for (int i = 0; i < t->childCount(); ++i)
    if (RectTransform* child = t->GetChild(i)->gameObject()->GetComponent<RectTransform>())
      child->ParentRectChanged(before, after);
}

void RectTransform::ParentRectChanged(const Rect& before, const Rect& after) {
  // Shifting by the reference point's own move keeps the anchored position as it was.
  const Vec2 shift = AnchorReference(after) - AnchorReference(before);
  transform()->localPosition.x += shift.x;
  transform()->localPosition.y += shift.y;
  // The parent already has its new rect, so rect() can't give this one's former rect; it is
  // rebuilt from `before`.
  ChildrenFollow(RectFor(before, anchorMin_, anchorMax_, pivot_, sizeDelta_));
}

void RectTransform::GetWorldCorners(Vec3 (&corners)[4]) const {
  const Rect r = rect();
  const Mat4 toWorld = transform()->localToWorld();
  corners[0] = toWorld.MultiplyPoint({r.xMin(), r.yMin(), 0});
  corners[1] = toWorld.MultiplyPoint({r.xMin(), r.yMax(), 0});
  corners[2] = toWorld.MultiplyPoint({r.xMax(), r.yMax(), 0});
  corners[3] = toWorld.MultiplyPoint({r.xMax(), r.yMin(), 0});
}

Rect RectTransform::worldRect() const {
  Vec3 c[4];
  GetWorldCorners(c);
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const Vec3& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::ScreenPointToLocalPoint(Vec2 screen, Vec2& local) const {
  return ScreenPointToLocalPoint(canvas(), transform()->localToWorld(), screen, local);
}

bool RectTransform::ScreenPointToLocalPoint(const Canvas* canvas, const Mat4& toWorld, Vec2 screen, Vec2& local) {
  Vec3 origin, direction;
  if (!Canvas::ScreenRay(canvas, screen, origin, direction)) return false;
  const Vec3 normal = toWorld.MultiplyVector({0, 0, 1});
  const float facing = Dot(direction, normal);
  // A ray parallel to the rect's plane has no single meeting point, and `facing` is the divisor
  // below. `local` is not written then.
  if (std::fabs(facing) < 1e-9f) return false;
  // How far along the ray, in multiples of `direction`, the plane through the rect's pivot lies.
  const float t = Dot(toWorld.GetTranslation() - origin, normal) / facing;
  local = toWorld.Inverse().MultiplyPoint(origin + direction * t).xy();
  return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
  Vec2 local;
  return ScreenPointToLocalPoint(screen, local) && rect().Contains(local);
}

Vec2 RectTransform::LocalToScreenPoint(Vec2 local) const {
  return Canvas::WorldToScreen(canvas(), transform()->TransformPoint(local));
}

}  // namespace engine
