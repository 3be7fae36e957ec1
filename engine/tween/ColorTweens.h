#pragma once
// Tweens of anything drawn with a public `color` member (sprites, world text, UI images and texts):
// the shortcuts of the render and UI modules are these two templates.
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine {

/// Tweens `drawn->color.a` to `alpha` over `seconds`; the tween stops if `drawn` is destroyed.
template <class Drawn>
Tween TweenColorAlpha(Drawn* drawn, float alpha, float seconds) {
  return Tween::To(drawn, [drawn] { return drawn->color.a; }, [drawn](float a) { drawn->color.a = a; }, alpha,
                   seconds);
}

/// Tweens `drawn->color` to `color` over `seconds`.
template <class Drawn>
Tween TweenColorValue(Drawn* drawn, Color color, float seconds) {
  return Tween::To(drawn, [drawn] { return drawn->color; }, [drawn](Color c) { drawn->color = c; }, color, seconds);
}

}  // namespace engine
