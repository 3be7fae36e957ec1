#pragma once
// A scroll view: a finger or the mouse drags its content (a child of its viewport) along the axes it
// allows; let go, the content glides on and slows down, and pulled past an edge it springs back (or
// stops at the edge, or roams freely). A turn of the mouse wheel scrolls it too, and a press inside
// it stops a glide. The viewport clips its children (it is given a RectMask when it has none).
// Positions are in the viewport's local units (canvas units); times are unscaled, so a paused game
// still scrolls its menus.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Weak.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEvent.h"

namespace engine {

enum class ScrollMovement { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
 public:
  /// What scrolls, and the area it shows through (none: this object's rect).
  Weak<RectTransform> content;
  Weak<RectTransform> viewport;
  /// Paths from this object to the content and the viewport ("Viewport/Content"); when given they
  /// are looked up in Awake and win over the references (so a copy finds its own).
  std::string contentPath, viewportPath;
  bool horizontal = true;
  bool vertical = true;
  ScrollMovement movementType = ScrollMovement::Elastic;
  /// About how many seconds a pulled content takes to spring back.
  float elasticity = 0.1f;
  bool inertia = true;
  /// The fraction of the glide's speed left after a second.
  float decelerationRate = 0.135f;
  /// Canvas units one notch of the wheel scrolls.
  float scrollSensitivity = 60;
  /// Called with normalizedPosition() in the frame's late update whenever the content moved.
  UiValueEvent<Vec2> onValueChanged;

  /// Where the content is within its scroll range on each axis, 0 to 1 (beyond while pulled past an
  /// edge): x 0 at its left edge, y 1 at its top edge. An axis with nothing to scroll reads 0.
  Vec2 normalizedPosition() const;
  void SetNormalizedPosition(Vec2 position);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float x);
  void SetVerticalNormalizedPosition(float y);

  /// The glide's speed, units a second.
  Vec2 velocity() const { return velocity_; }
  void SetVelocity(Vec2 velocity) { velocity_ = velocity; }
  /// Ends a glide or a spring at once.
  void StopMovement() { velocity_ = {}; }
  bool dragging() const { return dragging_; }

  /// The viewport's rect (this object's when there is no viewport).
  RectTransform* viewRect() const;
  /// The viewport's local rectangle, and the content's in the viewport's local space.
  Rect viewBounds() const;
  Rect contentBounds() const;

  void OnBeginDrag(const PointerEvent& event) override;
  void OnDrag(const PointerEvent& event) override;
  void OnEndDrag(const PointerEvent& event) override;
  void OnScroll(const PointerEvent& event) override;

  ScrollRect() = default;
  /// A copy has the settings, not the listeners or the motion.
  ScrollRect(const ScrollRect& other);

 protected:
  void Awake() override;
  void OnDisable() override;
  void Update() override;
  void LateUpdate() override;

 private:
  /// How far the content must move (viewport units) to lie within its range after moving by
  /// `delta`; zero on axes that do not scroll or are unrestricted.
  Vec2 OffsetAfter(Vec2 delta) const;
  void SetContentPosition(Vec2 position);

  Vec2 velocity_;
  Vec2 pointerStart_;
  Vec2 contentStart_;
  Vec2 previousPosition_;
  bool hasPrevious_ = false;
  bool dragging_ = false;
  int dragPointer_ = 0;
};

}  // namespace engine
