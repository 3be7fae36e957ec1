/*
 * Starts tweens on render components. The colour and opacity overloads pass on to shared helpers
 * for both renderer types, while the camera ones build a getter and a setter here.
 */
#include "engine/render/RenderTweens.h"

#include "engine/tween/ColorTweens.h"

namespace engine {

Tween TweenAlpha(SpriteRenderer* renderer, float alpha, float seconds) {
  return TweenColorAlpha(renderer, alpha, seconds);
}
Tween TweenAlpha(TextRenderer* renderer, float alpha, float seconds) {
  return TweenColorAlpha(renderer, alpha, seconds);
}
Tween TweenColor(SpriteRenderer* renderer, Color color, float seconds) {
  return TweenColorValue(renderer, color, seconds);
}
Tween TweenColor(TextRenderer* renderer, Color color, float seconds) {
  return TweenColorValue(renderer, color, seconds);
}

// The lambdas hold the bare camera pointer; naming the camera as target is what ties the tween to
// it.
Tween TweenFieldOfView(Camera* camera, float degrees, float seconds) {
  return Tween::To(camera, [camera] { return camera->fieldOfView; }, [camera](float v) { camera->fieldOfView = v; },
                   degrees, seconds);
}

Tween TweenOrthographicSize(Camera* camera, float size, float seconds) {
  return Tween::To(camera, [camera] { return camera->orthographicSize; },
                   [camera](float v) { camera->orthographicSize = v; }, size, seconds);
}

}  // namespace engine
