#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/tween/CatmullRomPath.h"
#include "engine/tween/TransformTweens.h"

using namespace engine;

namespace {

/// An ellipse of 101 points tilted out of its plane, the last repeating the first.
std::vector<Vec3> Ellipse() {
  std::vector<Vec3> points;
  for (int i = 0; i <= 100; ++i) {
    const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / 100;
    points.push_back({0.8f * std::cos(a), 0.2f * std::sin(a), 0.3f * std::sin(a)});
  }
  return points;
}

const std::vector<Vec3> kZigzag = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}};

void ExpectNear(Vec3 a, Vec3 b, float tolerance) {
  EXPECT_LT(Distance(a, b), tolerance) << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                       << ", " << b.z << ")";
}

TEST(CatmullRomPath, PassesThroughItsPointsEndsWhereItShouldAndMovesEvenly) {
  struct Row {
    const char* what;
    std::vector<Vec3> points;
    bool closed;
    int resolution;
    Vec3 end;
    float evenWithin;  // largest relative difference between equal steps of progress
  };
  // Sharp turns between few points need a finer resolution for an even speed.
  const auto ellipse = Ellipse();
  const Row rows[] = {
      {"closed ellipse", ellipse, true, 10, ellipse.front(), 0.002f},
      {"open zigzag in 3D", kZigzag, false, 40, kZigzag.back(), 0.02f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const CatmullRomPath path(row.points, row.closed, row.resolution);
    ExpectNear(path.PointAt(0), row.points.front(), 1e-6f);
    ExpectNear(path.PointAt(1), row.end, 1e-5f);
    ExpectNear(path.PointAt(-1), row.points.front(), 1e-6f);  // progress is clamped

    // Every point lies on the path: the nearest of many samples is as close as their spacing.
    constexpr int kDense = 20000;
    std::vector<Vec3> dense;
    for (int i = 0; i <= kDense; ++i) dense.push_back(path.PointAt(static_cast<float>(i) / kDense));
    for (const Vec3& p : row.points) {
      float nearest = 1e9f;
      for (const Vec3& d : dense) nearest = std::min(nearest, Distance(p, d));
      EXPECT_LT(nearest, 2 * path.length() / kDense);
    }

    // Equal steps of progress cover equal lengths (each measured along the dense samples).
    constexpr int kSteps = 200;
    float total = 0;
    std::vector<float> steps(kSteps, 0.0f);
    for (int i = 0; i < kDense; ++i) {
      const float d = Distance(dense[static_cast<std::size_t>(i)], dense[static_cast<std::size_t>(i + 1)]);
      steps[static_cast<std::size_t>(i * kSteps / kDense)] += d;
      total += d;
    }
    for (const float s : steps) EXPECT_NEAR(s / (total / kSteps), 1.0f, row.evenWithin);
  }
  // The repeated closing point is dropped, so the last segment is not a standstill.
  EXPECT_EQ(CatmullRomPath(ellipse, true).points().size(), 100u);
}

TEST(TweenPath, MovesATransformAroundAClosedPathLapAfterLap) {
  const auto ellipse = Ellipse();
  const CatmullRomPath path(ellipse, true, 10);
  GameObject* stage = GameObject::Create("stage");
  stage->transform()->SetPosition({5, 0, 0});
  GameObject* ot1 = GameObject::Create("ot1");
  ot1->transform()->SetParent(stage->transform());
  GameObject* flyer = GameObject::Create("flyer");
  flyer->transform()->SetParent(stage->transform());

  Tween lap = TweenPath(ot1->transform(), ellipse, 4, {.closed = true, .local = true, .resolution = 10})
                  .SetEase(Ease::Linear)
                  .SetLoops(-1);
  TweenPath(flyer->transform(), kZigzag, 2).SetEase(Ease::Linear);  // world points, open, once

  struct Row {
    float seconds;  // since the start
    float progress;
  };
  const Row rows[] = {{1, 0.25f}, {2, 0.5f}, {4, 1}, {10, 0.5f}, {13, 0.25f}};
  float played = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.seconds);
    for (; played < row.seconds - 1e-4f; played += 0.05f) Tween::StepAll(0.05f, 0.05f);
    ExpectNear(ot1->transform()->localPosition, path.PointAt(row.progress), 1e-3f);
    ExpectNear(ot1->transform()->position(), path.PointAt(row.progress) + Vec3{5, 0, 0}, 1e-3f);
  }
  EXPECT_TRUE(lap.IsActive());
  ExpectNear(flyer->transform()->position(), kZigzag.back(), 1e-5f);
  EXPECT_EQ(Tween::KillTweensOf(ot1->transform()), 1);
  EXPECT_FALSE(lap.IsActive());
}

}  // namespace
