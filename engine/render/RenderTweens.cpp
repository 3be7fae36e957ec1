#include "engine/render/RenderTweens.h"

namespace engine {
namespace {

template <class R>
Tween Alpha(R* r, float alpha, float seconds) {
  return Tween::To(r, [r] { return r->color.a; }, [r](float a) { r->color.a = a; }, alpha, seconds);
}

template <class R>
Tween Tint(R* r, Color color, float seconds) {
  return Tween::To(r, [r] { return r->color; }, [r](Color c) { r->color = c; }, color, seconds);
}

}  // namespace

Tween TweenAlpha(SpriteRenderer* renderer, float alpha, float seconds) { return Alpha(renderer, alpha, seconds); }
Tween TweenAlpha(TextRenderer* renderer, float alpha, float seconds) { return Alpha(renderer, alpha, seconds); }
Tween TweenColor(SpriteRenderer* renderer, Color color, float seconds) { return Tint(renderer, color, seconds); }
Tween TweenColor(TextRenderer* renderer, Color color, float seconds) { return Tint(renderer, color, seconds); }

Tween TweenFieldOfView(Camera* camera, float degrees, float seconds) {
  return Tween::To(camera, [camera] { return camera->fieldOfView; }, [camera](float v) { camera->fieldOfView = v; },
                   degrees, seconds);
}

Tween TweenOrthographicSize(Camera* camera, float size, float seconds) {
  return Tween::To(camera, [camera] { return camera->orthographicSize; },
                   [camera](float v) { camera->orthographicSize = v; }, size, seconds);
}

}  // namespace engine
