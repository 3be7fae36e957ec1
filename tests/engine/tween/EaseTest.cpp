#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>

using engine::ApplyEase;
using engine::Ease;

namespace {

struct EaseCase {
  Ease ease;
  float t;
  float expected;
};

// One inner point per curve, worked out by hand from the curve's formula.
constexpr EaseCase kInnerPoints[] = {
    {Ease::Linear, 0.5f, 0.5f},
    {Ease::InSine, 0.5f, 0.2928932f},
    {Ease::OutSine, 0.5f, 0.7071068f},
    {Ease::InOutSine, 0.25f, 0.1464466f},
    {Ease::InQuad, 0.5f, 0.25f},
    {Ease::OutQuad, 0.5f, 0.75f},
    {Ease::InOutQuad, 0.25f, 0.125f},
    {Ease::InOutQuad, 0.75f, 0.875f},
    {Ease::InCubic, 0.5f, 0.125f},
    {Ease::OutCubic, 0.5f, 0.875f},
    {Ease::InOutCubic, 0.25f, 0.0625f},
    {Ease::InBack, 0.5f, -0.0876975f},    // dips below the start
    {Ease::OutBack, 0.5f, 1.0876975f},    // overshoots the end
    {Ease::InOutBack, 0.25f, -0.0996818f},
    {Ease::InElastic, 0.5f, -0.015625f},
    {Ease::OutElastic, 0.5f, 1.015625f},
    {Ease::OutBounce, 0.5f, 0.765625f},
};

class EaseCurves : public testing::TestWithParam<EaseCase> {};

TEST_P(EaseCurves, StartAtZeroEndAtOneAndPassTheirInnerPoint) {
  const EaseCase c = GetParam();
  EXPECT_EQ(ApplyEase(c.ease, 0.0f), 0.0f);
  EXPECT_EQ(ApplyEase(c.ease, 1.0f), 1.0f);
  EXPECT_EQ(ApplyEase(c.ease, -0.5f), 0.0f);  // time outside [0, 1] is clamped
  EXPECT_EQ(ApplyEase(c.ease, 1.5f), 1.0f);
  // No jump at either end: a curve whose constants are off lands far from 0 or 1 here.
  EXPECT_NEAR(ApplyEase(c.ease, 1e-4f), 0.0f, 2e-3f);
  EXPECT_NEAR(ApplyEase(c.ease, 1.0f - 1e-4f), 1.0f, 2e-3f);
  EXPECT_NEAR(ApplyEase(c.ease, c.t), c.expected, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(AllCurves, EaseCurves, testing::ValuesIn(kInnerPoints),
                         [](const testing::TestParamInfo<EaseCase>& p) {
                           return std::string(engine::EaseName(p.param.ease)) + "_" + std::to_string(p.index);
                         });

TEST(EaseShape, ElasticTakesAmplitudeAndPeriodAndBackTakesOvershoot) {
  // Amplitude 1, period 0.8 (the song-list slide): shift 0.2, so sin(0.3 · 2π / 0.8) / 32 + 1.
  EXPECT_NEAR(ApplyEase(Ease::OutElastic, 0.5f, 1.0f, 0.8f), 1.0220971f, 1e-5f);
  EXPECT_NEAR(ApplyEase(Ease::OutElastic, 0.5f, 1.0f, 0.0f), ApplyEase(Ease::OutElastic, 0.5f), 1e-6f);
  EXPECT_EQ(ApplyEase(Ease::OutElastic, 1.0f, 1.0f, 0.8f), 1.0f);
  // Overshoot 0 turns the Back curve into a plain cubic.
  EXPECT_NEAR(ApplyEase(Ease::OutBack, 0.5f, 0.0f, 0.0f), ApplyEase(Ease::OutCubic, 0.5f), 1e-6f);
  EXPECT_NEAR(ApplyEase(Ease::OutBack, 0.5f, 3.0f, 0.0f), 1.0f - 4.0f / 8.0f + 3.0f / 4.0f, 1e-6f);
}

}  // namespace
