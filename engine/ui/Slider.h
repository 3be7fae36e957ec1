#pragma once
// A value between a minimum and a maximum, set by pressing its track (the handle jumps there) or
// dragging its handle (which keeps where it was taken); whole numbers rounds the value. The fill
// stretches from the start of the track to the value and the handle sits on it (both by their
// anchors, inside their parents: the track). It tells each change through onValueChanged.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Weak.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEvent.h"

namespace engine {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Component, public PointerDownHandler, public DragHandler {
 public:
  bool interactable = true;
  SliderDirection direction = SliderDirection::LeftToRight;
  /// The fill and the handle (either may be missing).
  Weak<RectTransform> fillRect;
  Weak<RectTransform> handleRect;
  /// Paths from this object to them ("Fill Area/Fill"); when given they are looked up in Awake and
  /// win over the references.
  std::string fillPath, handlePath;
  /// Called with the new value after every change, but not for the *WithoutNotify setters.
  UiValueEvent<float> onValueChanged;

  float value() const { return value_; }
  /// Clamps to [minValue, maxValue] (rounded with wholeNumbers) and shows it.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  /// The value as a fraction of the range, 0 to 1.
  float normalizedValue() const;
  void SetNormalizedValue(float fraction) { SetValue(LerpUnclamped(minValue_, maxValue_, Clamp01(fraction))); }
  float minValue() const { return minValue_; }
  float maxValue() const { return maxValue_; }
  bool wholeNumbers() const { return wholeNumbers_; }
  /// Each keeps the value within the new range (telling a change).
  void SetMinValue(float value);
  void SetMaxValue(float value);
  void SetWholeNumbers(bool whole);

  /// interactable, and the canvas groups above allow interaction.
  bool IsInteractable() const;
  void OnPointerDown(const PointerEvent& event) override;
  void OnDrag(const PointerEvent& event) override;

  Slider() = default;
  /// A copy has the settings and the value, not the listeners.
  Slider(const Slider& other);

 protected:
  void Awake() override;

 private:
  void Set(float value, bool notify);
  /// Lays the fill and the handle out for the value.
  void Show();
  /// The rect the pointer moves along: the handle's parent, else the fill's, else this object's.
  RectTransform* TrackRect() const;
  /// The fraction of the track under a screen point, less the grab offset.
  bool FractionAt(Vec2 screen, float& fraction) const;

  float minValue_ = 0;
  float maxValue_ = 1;
  bool wholeNumbers_ = false;
  float value_ = 0;
  /// Where the handle was taken, from its centre, in the track's local units along its axis.
  float grabOffset_ = 0;
};

}  // namespace engine
