/*
 * Builds a Catmull-Rom spline and finds points on it by travelled length. The constructor samples
 * each segment and stores running lengths; PointAt searches that table, turns the hit into a
 * segment and parameter, and evaluates the curve there. With fewer than two points the table stays
 * empty and segments_ is 0, which PointAt checks first.
 */
#include "engine/tween/CatmullRomPath.h"

#include <algorithm>

namespace engine {

CatmullRomPath::CatmullRomPath(std::span<const Vec3> points, bool closed, int resolution)
    : points_(points.begin(), points.end()), closed_(closed), resolution_(std::max(resolution, 1)) {
  if (closed_ && points_.size() > 2 && Distance(points_.front(), points_.back()) < 1e-6f) points_.pop_back();
  if (points_.size() < 2) return;
  const int count = static_cast<int>(points_.size());
  segments_ = closed_ ? count : count - 1;
  lengths_.reserve(static_cast<std::size_t>(segments_ * resolution_ + 1));
  lengths_.push_back(0);
  Vec3 previous = points_.front();
  for (int s = 0; s < segments_; ++s)
    for (int k = 1; k <= resolution_; ++k) {
      // k starts at 1 because step 0 of a segment is the end of the one before, already in the
      // table.
      const Vec3 p = Evaluate(s, static_cast<float>(k) / static_cast<float>(resolution_));
      lengths_.push_back(lengths_.back() + Distance(previous, p));
      previous = p;
    }
}

const Vec3& CatmullRomPath::Point(int index) const {
  const int count = static_cast<int>(points_.size());
  // The second modulo handles negative indices: with 4 points, -1 gives (-1 + 4) % 4 = 3, the last
  // point.
  if (closed_) return points_[static_cast<std::size_t>(((index % count) + count) % count)];
  return points_[static_cast<std::size_t>(std::clamp(index, 0, count - 1))];
}

Vec3 CatmullRomPath::Evaluate(int segment, float t) const {
  const Vec3& p1 = Point(segment);
  const Vec3& p2 = Point(segment + 1);
  // An open path's ends continue straight: the missing neighbour is the reflection of the next one.
  const Vec3 p0 = (!closed_ && segment == 0) ? p1 * 2.0f - p2 : Point(segment - 1);
  const Vec3 p3 = (!closed_ && segment + 2 >= static_cast<int>(points_.size())) ? p2 * 2.0f - p1 : Point(segment + 2);
  const float t2 = t * t, t3 = t2 * t;
  // At t = 0 this reduces to p1 and at t = 1 to p2, so neighbouring segments meet at the shared
  // point.
  return 0.5f * (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
                 (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3);
}

Vec3 CatmullRomPath::PointAt(float progress) const {
  if (segments_ == 0) return points_.empty() ? Vec3{} : points_.front();
  const float total = lengths_.back();
  if (total <= 0) return points_.front();
  const float wanted = Clamp01(progress) * total;
  // The step whose span holds the wanted length, and how far into it.
  const auto after = std::upper_bound(lengths_.begin() + 1, lengths_.end() - 1, wanted);
  // The search leaves out the first and last entries, so step + 1 is always a valid index. With 3
  // segments of 10 steps and progress 1, after is entry 30 and step is 29, giving segment 2 and t
  // = (9 + 1) / 10 = 1.
  const auto step = static_cast<int>(after - lengths_.begin()) - 1;
  const float from = lengths_[static_cast<std::size_t>(step)];
  const float span = lengths_[static_cast<std::size_t>(step + 1)] - from;
  // A span is zero where neighbouring samples coincide, as between repeated points; the check
  // avoids dividing by it.
  const float within = span > 0 ? Clamp01((wanted - from) / span) : 0.0f;
  const int segment = step / resolution_;
  const float t = (static_cast<float>(step % resolution_) + within) / static_cast<float>(resolution_);
  return Evaluate(segment, t);
}

}  // namespace engine
