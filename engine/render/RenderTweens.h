#pragma once
// Tweens of what rendering owns: a sprite's or a world text's colour and opacity, a camera's field
// of view and orthographic size. Each has the component as target, so Tween::KillTweensOf(component)
// stops them and they stop when the component is destroyed.
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/tween/Tween.h"

namespace engine {

/// Opacity (colour alpha) to `alpha` over `seconds`.
Tween TweenAlpha(SpriteRenderer* renderer, float alpha, float seconds);
Tween TweenAlpha(TextRenderer* renderer, float alpha, float seconds);
/// Tint, alpha included, to `color` over `seconds`.
Tween TweenColor(SpriteRenderer* renderer, Color color, float seconds);
Tween TweenColor(TextRenderer* renderer, Color color, float seconds);
/// Field of view (degrees) to `degrees` over `seconds`.
Tween TweenFieldOfView(Camera* camera, float degrees, float seconds);
/// Orthographic size (half the view height, world units) to `size` over `seconds`.
Tween TweenOrthographicSize(Camera* camera, float size, float seconds);

}  // namespace engine
