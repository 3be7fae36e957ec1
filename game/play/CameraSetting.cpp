/*
 * Derives the shared screen-fit values once in Awake; a later change of screen size needs another
 * Compute call.
 */
#include "game/play/CameraSetting.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

namespace game {

namespace {
constexpr float kReferenceAspect = 0.5625f;  // 1080 / 1920

// A zero height falls back to the reference aspect, which makes CameraMult 1.
float Aspect(int width, int height) { return height > 0 ? static_cast<float>(width) / static_cast<float>(height) : kReferenceAspect; }
}  // namespace

// A 1080 × 2400 screen gives 0.45 / 0.5625 = 0.8.
float CameraSetting::MultFor(int width, int height) { return Aspect(width, height) / kReferenceAspect; }

// At 1080 × 1920 and size 10 this gives 0.5625 × 2 × 10 = 11.25.
float CameraSetting::WidthFor(int width, int height, float orthographicSize) {
  return Aspect(width, height) * 2 * orthographicSize;
}

void CameraSetting::Compute() {
  const int width = engine::Screen::width();
  const int height = engine::Screen::height();
  CameraMult = MultFor(width, height);
  const engine::Camera* camera = gameObject()->GetComponent<engine::Camera>();
  // Without a camera the width becomes 0.
  CameraWidth = WidthFor(width, height, camera ? camera->orthographicSize : 0);
}

void CameraSetting::Awake() { Compute(); }

void CameraSetting::ResetClassState() {
  CameraSetting::CameraMult = 1;
  CameraSetting::CameraWidth = 0;
}

}  // namespace game
