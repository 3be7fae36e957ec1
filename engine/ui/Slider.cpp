/*
 * Turns pointer positions and setter calls into one value and shows it through the anchors of the
 * fill and the handle. A press or drag becomes a fraction of the track in FractionAt, then a value
 * in SetNormalizedValue, and ends in Set, which clamps, rounds, stores, lays out and last of all
 * notifies. Changes of the range or of rounding also pass through Set. OnPointerDown leaves
 * grabOffset_ for the drags that follow it.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {
namespace {

bool Vertical(SliderDirection d) { return d == SliderDirection::BottomToTop || d == SliderDirection::TopToBottom; }
bool Reversed(SliderDirection d) { return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom; }

RectTransform* RectAt(const Transform* from, const std::string& path) {
  const Transform* t = from->Find(path);
  RectTransform* rect = t != nullptr ? t->gameObject()->GetComponent<RectTransform>() : nullptr;
  if (rect == nullptr) Log::Warning("Slider on " + from->gameObject()->name() + ": no rect at \"" + path + "\"");
  return rect;
}

}  // namespace

Slider::Slider(const Slider& other)
    : Component(other),
      PointerDownHandler(),
      DragHandler(),
      interactable(other.interactable),
      direction(other.direction),
      fillRect(other.fillRect),
      handleRect(other.handleRect),
      fillPath(other.fillPath),
      handlePath(other.handlePath),
      minValue_(other.minValue_),
      maxValue_(other.maxValue_),
      wholeNumbers_(other.wholeNumbers_),
      value_(other.value_) {}

void Slider::Awake() {
  if (!fillPath.empty()) fillRect = RectAt(transform(), fillPath);
  if (!handlePath.empty()) handleRect = RectAt(transform(), handlePath);
  // Lays out the value as it stands, without clamping it or telling listeners.
  Show();
}

float Slider::normalizedValue() const {
  // A range of no width has no fraction, so it reads 0, the start of the track.
  return maxValue_ == minValue_ ? 0.0f : InverseLerp(minValue_, maxValue_, value_);
}

void Slider::SetValue(float value) { Set(value, true); }
void Slider::SetValueWithoutNotify(float value) { Set(value, false); }

void Slider::SetMinValue(float value) {
  minValue_ = value;
  // Setting the same value again fits it to the new range: at 7, a maximum lowered from 10 to 4
  // gives 4, and listeners hear of it.
  Set(value_, true);
}

void Slider::SetMaxValue(float value) {
  maxValue_ = value;
  Set(value_, true);
}

void Slider::SetWholeNumbers(bool whole) {
  wholeNumbers_ = whole;
  Set(value_, true);
}

void Slider::Set(float value, bool notify) {
  // The two ends may be given in either order, but Clamp needs them sorted.
  const float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
  value = Clamp(value, lo, hi);
  // Rounding can leave the range, hence the second clamp to the whole numbers inside it: from 0 to
  // 2.5, a value of 2.5 rounds to 3 and comes back to 2.
  if (wholeNumbers_) value = Clamp(std::round(value), std::ceil(lo), std::floor(hi));
  const bool changed = value != value_;
  value_ = value;
  Show();
  // Runs last, so a listener that reads value() or sets another value finds this one already
  // stored and shown.
  if (changed && notify) onValueChanged.Invoke(value_);
}

void Slider::Show() {
  float t = normalizedValue();
  if (Reversed(direction)) t = 1 - t;
  const int axis = Vertical(direction) ? 1 : 0;
  auto along = [axis](Vec2 v, float at) {
    (axis == 0 ? v.x : v.y) = at;
    return v;
  };
  if (RectTransform* fill = fillRect.Get()) {
    // A reversed fill grows from the far end: at a quarter, RightToLeft has t = 0.75 and the fill
    // spans 0.75 to 1.
    const float from = Reversed(direction) ? t : 0, to = Reversed(direction) ? 1 : t;
    fill->SetAnchors(along(fill->anchorMin(), from), along(fill->anchorMax(), to));
  }
  // Both anchors get the same place along the axis; across it they keep their own.
  if (RectTransform* handle = handleRect.Get()) handle->SetAnchors(along(handle->anchorMin(), t), along(handle->anchorMax(), t));
}

bool Slider::IsInteractable() const { return interactable && CanvasGroup::AllowsInteraction(gameObject()); }

RectTransform* Slider::TrackRect() const {
  if (const RectTransform* handle = handleRect.Get())
    if (RectTransform* parent = handle->parentRect()) return parent;
  if (const RectTransform* fill = fillRect.Get())
    if (RectTransform* parent = fill->parentRect()) return parent;
  return gameObject()->GetComponent<RectTransform>();
}

bool Slider::FractionAt(Vec2 screen, float& fraction) const {
  const RectTransform* track = TrackRect();
  Vec2 local;
  if (track == nullptr || !track->ScreenPointToLocalPoint(screen, local)) return false;
  const Rect r = track->rect();
  const bool vertical = Vertical(direction);
  const float size = vertical ? r.height : r.width;
  if (size <= 0) return false;
  const float at = (vertical ? local.y - r.yMin() : local.x - r.xMin()) - grabOffset_;
  fraction = Clamp01(at / size);
  // Mirrors the flip in Show, so the value found is the one drawn at that point.
  if (Reversed(direction)) fraction = 1 - fraction;
  return true;
}

void Slider::OnPointerDown(const PointerEvent& event) {
  if (!IsInteractable()) return;
  // Clears what an earlier grab left, so a press on the bare track puts the value right under the
  // pointer.
  grabOffset_ = 0;
  const RectTransform* handle = handleRect.Get();
  const RectTransform* track = TrackRect();
  Vec2 local, onTrack;
  if (handle != nullptr && track != nullptr && handle->ScreenPointToLocalPoint(event.position, local) &&
      handle->rect().Contains(local) && track->ScreenPointToLocalPoint(event.position, onTrack)) {
    // Taken by the handle: it keeps its place under the pointer instead of jumping.
    Vec2 centre;
    // Taken 3 units past its centre, the handle gives an offset of 3; a drag to 53 on a track 100
    // long then reads (53 - 3) / 100 = 0.5.
    if (track->ScreenPointToLocalPoint(handle->screenCenter(), centre))
      grabOffset_ = Vertical(direction) ? onTrack.y - centre.y : onTrack.x - centre.x;
    return;
  }
  float fraction = 0;
  if (FractionAt(event.position, fraction)) SetNormalizedValue(fraction);
}

void Slider::OnDrag(const PointerEvent& event) {
  float fraction = 0;
  if (IsInteractable() && FractionAt(event.position, fraction)) SetNormalizedValue(fraction);
}

}  // namespace engine
