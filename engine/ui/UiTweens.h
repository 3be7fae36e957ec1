#pragma once
// Tweens of what the UI owns: fades and colours of images, texts and canvas groups, an image's fill,
// and a rect's size and anchored position. Each has the component as target, so
// Tween::KillTweensOf(component) stops them and they stop when the component is destroyed.
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

/// Opacity (colour alpha, or the group's alpha) to `alpha` over `seconds`.
Tween TweenAlpha(Image* image, float alpha, float seconds);
Tween TweenAlpha(Text* text, float alpha, float seconds);
Tween TweenAlpha(CanvasGroup* group, float alpha, float seconds);
/// Colour, alpha included, to `color` over `seconds`.
Tween TweenColor(Image* image, Color color, float seconds);
Tween TweenColor(Text* text, Color color, float seconds);
/// Fill amount (0..1) to `amount` over `seconds`.
Tween TweenFillAmount(Image* image, float amount, float seconds);
/// sizeDelta (canvas units) to `size` over `seconds`.
Tween TweenSizeDelta(RectTransform* rect, Vec2 size, float seconds);
/// anchoredPosition (canvas units) to `position` over `seconds`; X and Y move one axis only.
Tween TweenAnchoredPosition(RectTransform* rect, Vec2 position, float seconds);
Tween TweenAnchoredPositionX(RectTransform* rect, float x, float seconds);
Tween TweenAnchoredPositionY(RectTransform* rect, float y, float seconds);

}  // namespace engine
