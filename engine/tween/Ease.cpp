/*
 * Maps normalized time to eased progress with one closed formula per curve, and turns a curve into
 * its name. The short ApplyEase picks default shape values and hands over to the long one, which
 * settles both ends first and only then selects a formula. No state is kept between calls, so the
 * same arguments give the same progress.
 */
#include "engine/tween/Ease.h"

#include <cmath>

#include "engine/core/Math.h"

namespace engine {
namespace {

constexpr float kHalfPi = kPi / 2.0f;
constexpr float kTwoPi = kPi * 2.0f;

// Four parabolas that all touch 1 where they meet. At t = 1/d the first gives 1, and the second
// starts from (-0.5/d) squared times n plus 0.75, also 1. Changing one constant alone breaks these
// joins.
float OutBounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// The phase shift that puts an elastic curve at its end value when its envelope is 1.
float ElasticShift(float& amplitude, float period) {
  // Below 1 the asin argument would exceed 1 and give NaN. The caller's amplitude is raised as
  // well, since its formula must use the same value as the shift; asin(1) would give this same
  // quarter period.
  if (amplitude < 1.0f) {
    amplitude = 1.0f;
    return period / 4.0f;
  }
  // With amplitude 2 and period 0.3, asin(0.5) is a twelfth of a turn, so the shift is 0.025.
  return period / kTwoPi * std::asin(1.0f / amplitude);
}

}  // namespace

float ApplyEase(Ease ease, float t) {
  const bool elastic = ease == Ease::InElastic || ease == Ease::OutElastic;
  // Both shape defaults travel in one parameter, so the curve decides which of them is meant.
  return ApplyEase(ease, t, elastic ? kDefaultElasticAmplitude : kDefaultBackOvershoot, kDefaultElasticPeriod);
}

float ApplyEase(Ease ease, float t, float overshootOrAmplitude, float period) {
  if (!(t > 0.0f)) return 0.0f;  // NaN lands here too
  // Exact ends matter because the elastic formulas still carry a remnant of about 2^-10 at their
  // far end.
  if (t >= 1.0f) return 1.0f;
  const float s = overshootOrAmplitude;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1.0f - std::cos(t * kHalfPi);
    case Ease::OutSine:
      return std::sin(t * kHalfPi);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1.0f) / 2.0f;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2.0f - t);
    case Ease::InOutQuad:
      // The second half mirrors the first: t = 0.75 gives 1 - 0.5 * 0.5 / 2 = 0.875.
      return t < 0.5f ? 2.0f * t * t : 1.0f - (2.0f - 2.0f * t) * (2.0f - 2.0f * t) / 2.0f;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      const float u = 1.0f - t;
      return 1.0f - u * u * u;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4.0f * t * t * t;
      const float u = 2.0f - 2.0f * t;
      return 1.0f - u * u * u / 2.0f;
    }
    case Ease::InBack:
      return (s + 1.0f) * t * t * t - s * t * t;
    case Ease::OutBack: {
      const float u = t - 1.0f;
      return 1.0f + (s + 1.0f) * u * u * u + s * u * u;
    }
    case Ease::InOutBack: {
      const float c = s * 1.525f;
      const float u = 2.0f * t;
      // Both halves give 0.5 at u = 1 whatever c is, so the curve has no jump in the middle.
      if (u < 1.0f) return u * u * ((c + 1.0f) * u - c) / 2.0f;
      const float w = u - 2.0f;
      return (w * w * ((c + 1.0f) * w + c) + 2.0f) / 2.0f;
    }
    case Ease::InElastic: {
      float a = s;
      const float p = period > 0.0f ? period : kDefaultElasticPeriod;
      const float shift = ElasticShift(a, p);
      const float u = t - 1.0f;
      return -(a * std::exp2(10.0f * u) * std::sin((u - shift) * kTwoPi / p));
    }
    case Ease::OutElastic: {
      float a = s;
      const float p = period > 0.0f ? period : kDefaultElasticPeriod;
      const float shift = ElasticShift(a, p);
      return a * std::exp2(-10.0f * t) * std::sin((t - shift) * kTwoPi / p) + 1.0f;
    }
    case Ease::OutBounce:
      return OutBounce(t);
  }
  // Reached only by a value outside the enumerators, which is treated as linear.
  return t;
}

const char* EaseName(Ease ease) {
  switch (ease) {
    case Ease::Linear: return "Linear";
    case Ease::InSine: return "InSine";
    case Ease::OutSine: return "OutSine";
    case Ease::InOutSine: return "InOutSine";
    case Ease::InQuad: return "InQuad";
    case Ease::OutQuad: return "OutQuad";
    case Ease::InOutQuad: return "InOutQuad";
    case Ease::InCubic: return "InCubic";
    case Ease::OutCubic: return "OutCubic";
    case Ease::InOutCubic: return "InOutCubic";
    case Ease::InBack: return "InBack";
    case Ease::OutBack: return "OutBack";
    case Ease::InOutBack: return "InOutBack";
    case Ease::InElastic: return "InElastic";
    case Ease::OutElastic: return "OutElastic";
    case Ease::OutBounce: return "OutBounce";
  }
  return "?";
}

}  // namespace engine
