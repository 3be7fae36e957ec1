#pragma once
// Easing curves: each maps normalized time in [0, 1] to progress, with ease(0) = 0 and ease(1) = 1.
// Back and Elastic curves overshoot between the ends.
namespace engine {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  OutBounce,
};

/// The overshoot of the Back curves when none is given.
inline constexpr float kDefaultBackOvershoot = 1.70158f;
/// The amplitude and period of the Elastic curves when none are given.
inline constexpr float kDefaultElasticAmplitude = 1.0f;
inline constexpr float kDefaultElasticPeriod = 0.3f;

/// Progress of `ease` at normalized time t (clamped to [0, 1]), with the default shape.
float ApplyEase(Ease ease, float t);
/// Same with an explicit shape: the overshoot of Back curves, or the amplitude (at least 1) and the
/// period (in normalized time; 0 or less means the default) of Elastic curves. Other curves ignore both.
float ApplyEase(Ease ease, float t, float overshootOrAmplitude, float period);
/// The curve's name as written in code ("OutBack"), for logs and test names.
const char* EaseName(Ease ease);

}  // namespace engine
