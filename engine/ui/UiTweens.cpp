#include "engine/ui/UiTweens.h"

namespace engine {
namespace {

template <class G>
Tween Alpha(G* g, float alpha, float seconds) {
  return Tween::To(g, [g] { return g->color.a; }, [g](float a) { g->color.a = a; }, alpha, seconds);
}

template <class G>
Tween Tint(G* g, Color color, float seconds) {
  return Tween::To(g, [g] { return g->color; }, [g](Color c) { g->color = c; }, color, seconds);
}

}  // namespace

Tween TweenAlpha(Image* image, float alpha, float seconds) { return Alpha(image, alpha, seconds); }
Tween TweenAlpha(Text* text, float alpha, float seconds) { return Alpha(text, alpha, seconds); }
Tween TweenAlpha(CanvasGroup* group, float alpha, float seconds) {
  return Tween::To(group, [group] { return group->alpha; }, [group](float a) { group->alpha = a; }, alpha, seconds);
}
Tween TweenColor(Image* image, Color color, float seconds) { return Tint(image, color, seconds); }
Tween TweenColor(Text* text, Color color, float seconds) { return Tint(text, color, seconds); }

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
  return Tween::To(rect, [rect] { return rect->anchoredPosition().x; },
                   [rect](float v) { rect->SetAnchoredPosition({v, rect->anchoredPosition().y}); }, x, seconds);
}

Tween TweenAnchoredPositionY(RectTransform* rect, float y, float seconds) {
  return Tween::To(rect, [rect] { return rect->anchoredPosition().y; },
                   [rect](float v) { rect->SetAnchoredPosition({rect->anchoredPosition().x, v}); }, y, seconds);
}

}  // namespace engine
