#pragma once
// A smooth path through points in 3D: a uniform Catmull-Rom spline, open (from the first point to
// the last) or closed (back to the first), measured along its length so that progress moves at
// an even speed. Each segment between two points is measured at `resolution` steps; a point is
// found by its length along the path, then the segment parameter between two steps is taken in
// proportion, so the path passes through every point exactly and the speed is even to within
// what the steps can tell (few points with sharp turns want a finer resolution).
#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class CatmullRomPath {
 public:
  /// A path through `points` (a closed path whose last point repeats its first drops the repeat).
  /// `resolution` below 1 is taken as 1. Fewer than two points make a path that stays at the one
  /// point given (or at the origin without any).
  CatmullRomPath(std::span<const Vec3> points, bool closed, int resolution = 10);

  /// The point at `progress` of the length (clamped to [0, 1]): 0 is the first point, 1 the last
  /// (the first again for a closed path).
  Vec3 PointAt(float progress) const;
  /// Length of the whole path, as measured.
  float length() const { return lengths_.empty() ? 0.0f : lengths_.back(); }
  bool closed() const { return closed_; }
  const std::vector<Vec3>& points() const { return points_; }

 private:
  /// The spline on segment `segment` (from point `segment` to the next) at t in [0, 1].
  Vec3 Evaluate(int segment, float t) const;
  const Vec3& Point(int index) const;

  std::vector<Vec3> points_;
  bool closed_ = false;
  int resolution_ = 1;
  int segments_ = 0;
  std::vector<float> lengths_;  ///< length from the start to each step, segments_ * resolution_ + 1 entries
};

}  // namespace engine
