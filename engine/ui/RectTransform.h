#pragma once
// The rectangle of a UI object, laid out inside its parent's rectangle. The anchors are fractions of
// the parent's rectangle (min and max; equal anchors pin a point, spread anchors stretch); the pivot
// is the fraction of this rectangle that sits at the anchor point plus anchoredPosition; sizeDelta
// is the size beyond the anchors' span. The object's Transform holds the result: its local x and y
// are the pivot's place in the parent's local space, so moving the Transform moves the rect and
// anchoredPosition reads back the move. When a parent's rectangle changes, its children keep their
// anchored positions. Units are canvas units (the canvas's reference pixels), y up.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Canvas;

/// An axis-aligned rectangle: corner (x, y) and size, y up.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Vec2 size() const { return {width, height}; }
  /// Edges included.
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 sizeDelta() const { return sizeDelta_; }
  /// The pivot's offset from the anchor point, from the Transform's local position.
  Vec2 anchoredPosition() const;

  /// Each setter keeps anchoredPosition and sizeDelta (the rect moves with its anchors or pivot).
  void SetAnchorMin(Vec2 anchor);
  void SetAnchorMax(Vec2 anchor);
  void SetAnchors(Vec2 min, Vec2 max);
  void SetPivot(Vec2 pivot);
  void SetSizeDelta(Vec2 size);
  void SetAnchoredPosition(Vec2 position);
  /// Makes the rect `size` wide and high whatever its anchors (sizeDelta absorbs the anchors' span).
  void SetSize(Vec2 size);

  /// The rectangle in this object's local space (the pivot at the origin).
  Rect rect() const;
  /// World corners: bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(Vec3 (&corners)[4]) const;
  /// The world-space bounds of the corners (x, y only).
  Rect worldRect() const;

  /// The point of this rect's plane under a screen point (pixels, y down) in local space; false
  /// when the view runs along the plane. Uses the canvas's camera (none: screen overlay).
  bool ScreenPointToLocalPoint(Vec2 screen, Vec2& local) const;
  /// The same for a rect whose object has the matrix `localToWorld`, seen through `canvas`.
  static bool ScreenPointToLocalPoint(const Canvas* canvas, const Mat4& localToWorld, Vec2 screen, Vec2& local);
  /// True when the screen point falls inside rect().
  bool ContainsScreenPoint(Vec2 screen) const;
  /// Screen point (pixels, y down) of a local point, and of the rect's centre.
  Vec2 LocalToScreenPoint(Vec2 local) const;
  Vec2 screenCenter() const { return LocalToScreenPoint(rect().center()); }

  /// The rect of the parent object, or nullptr at a root or under a plain object.
  RectTransform* parentRect() const;
  /// The outermost canvas above or on this object, or nullptr.
  Canvas* canvas() const;

 private:
  /// The anchor point in the parent's local space for the parent's rect `parent`.
  Vec2 AnchorReference(const Rect& parent) const;
  Rect ParentRectOrEmpty() const;
  /// Runs `change`, keeping anchoredPosition, and lets the children follow a changed rect.
  template <class F>
  void Change(F&& change);
  void ParentRectChanged(const Rect& before, const Rect& after);
  void ChildrenFollow(const Rect& before);

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 sizeDelta_{100, 100};
};

}  // namespace engine
