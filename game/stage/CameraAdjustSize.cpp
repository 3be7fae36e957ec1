/*
 * Chooses a camera's orthographic size once, in Awake, from a table of known screen ratios with
 * two fallbacks for the rest.
 */
#include "game/stage/CameraAdjustSize.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

namespace game {

namespace {

// Screen ratios in hundredths, first match wins.
struct RatioSize {
  long hundredths;
  float size;
};

constexpr RatioSize kSizes[] = {{125, 5.46f}, {160, 4.14f}, {178, 3.6f}, {150, 4.4f},
                                {133, 4.98f}, {167, 3.84f}, {200, 3.63f}, {207, 3.62f}};
constexpr long kWideFrom = 210;  // any other ratio above 2.1
constexpr float kWideSize = 3.66f;
constexpr float kOtherSize = 3.6f;

}  // namespace

float CameraAdjustSize::SizeFor(int width, int height) {
  // Also keeps the division below from a zero height.
  if (height <= 0) return kOtherSize;
  // Rounding to whole hundredths allows exact matching: 1920 by 1080 gives 177.8, rounded to 178,
  // and so size 3.6.
  const long r = std::lround(static_cast<double>(width) / height * 100);
  for (const RatioSize& row : kSizes)
    if (row.hundredths == r) return row.size;
  // Exactly 210 still gets kOtherSize; 2400 by 1080 gives 222 and so kWideSize.
  return r > kWideFrom ? kWideSize : kOtherSize;
}

void CameraAdjustSize::Awake() {
  engine::Object::DontDestroyOnLoad(gameObject());
  if (auto* camera = gameObject()->GetComponent<engine::Camera>())
    camera->orthographicSize = SizeFor(engine::Screen::width(), engine::Screen::height());
}

}  // namespace game
