/*
 * Builds tweens that animate UI properties towards an end value over a number of seconds. Alpha
 * and colour of images and texts go to the shared colour tween helpers. The other functions hand
 * Tween::To the component as target, one lambda that reads the property and one that writes it.
 * Both lambdas hold the raw component pointer, so the component has to be alive whenever they run.
 */
#include "engine/ui/UiTweens.h"

#include "engine/tween/ColorTweens.h"

namespace engine {

Tween TweenAlpha(Image* image, float alpha, float seconds) { return TweenColorAlpha(image, alpha, seconds); }
Tween TweenAlpha(Text* text, float alpha, float seconds) { return TweenColorAlpha(text, alpha, seconds); }
Tween TweenAlpha(CanvasGroup* group, float alpha, float seconds) {
  return Tween::To(group, [group] { return group->alpha; }, [group](float a) { group->alpha = a; }, alpha, seconds);
}
Tween TweenColor(Image* image, Color color, float seconds) { return TweenColorValue(image, color, seconds); }
Tween TweenColor(Text* text, Color color, float seconds) { return TweenColorValue(text, color, seconds); }

Tween TweenFillAmount(Image* image, float amount, float seconds) {
  return Tween::To(image, [image] { return image->fillAmount; }, [image](float f) { image->fillAmount = f; }, amount,
                   seconds);
}

Tween TweenSizeDelta(RectTransform* rect, Vec2 size, float seconds) {
  return Tween::To(rect, [rect] { return rect->sizeDelta(); }, [rect](Vec2 s) { rect->SetSizeDelta(s); }, size,
                   seconds);
}

Tween TweenAnchoredPosition(RectTransform* rect, Vec2 position, float seconds) {
  return Tween::To(rect, [rect] { return rect->anchoredPosition(); }, [rect](Vec2 p) { rect->SetAnchoredPosition(p); },
                   position, seconds);
}

Tween TweenAnchoredPositionX(RectTransform* rect, float x, float seconds) {
  // The setter reads the current y each time it writes instead of capturing it once, so an X tween
  // and a Y tween can run on the same rect together without undoing each other.
  return Tween::To(rect, [rect] { return rect->anchoredPosition().x; },
                   [rect](float v) { rect->SetAnchoredPosition({v, rect->anchoredPosition().y}); }, x, seconds);
}

Tween TweenAnchoredPositionY(RectTransform* rect, float y, float seconds) {
  return Tween::To(rect, [rect] { return rect->anchoredPosition().y; },
                   [rect](float v) { rect->SetAnchoredPosition({rect->anchoredPosition().x, v}); }, y, seconds);
}

}  // namespace engine
