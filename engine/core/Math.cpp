/*
 * Builds and combines the 4×4 matrices for transforms and projections. Each builder starts from
 * the identity that Mat4 defaults to and writes only the entries that differ. Points are columns,
 * so in a product the rightmost matrix acts first.
 */
#include "engine/core/Math.h"

namespace engine {

Mat4 Mat4::Translation(Vec3 t) {
  Mat4 r;
  // Elements 12 to 14 are the top three rows of the last column, which a point picks up through
  // its w of 1.
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  return r;
}

Mat4 Mat4::Scaling(Vec3 s) {
  Mat4 r;
  r.m[0] = s.x;
  r.m[5] = s.y;
  r.m[10] = s.z;
  return r;
}

Mat4 Mat4::Rotation(Vec3 e) {
  auto axis = [](int a, float degrees) {
    Mat4 r;
    const float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
    // For axis 1 (Y), i is 2 and j is 0, so a turn of 90 degrees takes +Z to +X.
    const int i = (a + 1) % 3, j = (a + 2) % 3;  // the plane the rotation turns
    r.at(i, i) = c;
    r.at(i, j) = -s;
    r.at(j, i) = s;
    r.at(j, j) = c;
    return r;
  };
  return axis(1, e.y) * axis(0, e.x) * axis(2, e.z);
}

Mat4 Mat4::TRS(Vec3 position, Vec3 eulerDegrees, Vec3 scale) {
  // Unrotated objects skip the trigonometry and two matrix products.
  Mat4 r = (eulerDegrees == Vec3{}) ? Mat4{} : Rotation(eulerDegrees);
  for (int c = 0; c < 3; ++c) {
    const float s = c == 0 ? scale.x : (c == 1 ? scale.y : scale.z);
    // Scaling the columns equals multiplying by a scale matrix on the right, so scale acts before
    // rotation.
    for (int row = 0; row < 3; ++row) r.at(row, c) *= s;
  }
  r.m[12] = position.x;
  r.m[13] = position.y;
  r.m[14] = position.z;
  return r;
}

// Maps left to -1 and right to 1: for 0 and 800, x is multiplied by 0.0025 and shifted by -1. The
// view looks down -z, so z = -zNear gives -1. Opposite bounds must differ, or the divisions break
// down.
Mat4 Mat4::Orthographic(float left, float right, float bottom, float top, float zNear, float zFar) {
  Mat4 r;
  r.at(0, 0) = 2 / (right - left);
  r.at(1, 1) = 2 / (top - bottom);
  r.at(2, 2) = -2 / (zFar - zNear);
  r.at(0, 3) = -(right + left) / (right - left);
  r.at(1, 3) = -(top + bottom) / (top - bottom);
  r.at(2, 3) = -(zFar + zNear) / (zFar - zNear);
  return r;
}

Mat4 Mat4::Perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
  Mat4 r;
  const float f = 1.0f / std::tan(fovYDegrees * kDegToRad / 2);
  r.at(0, 0) = f / aspect;
  r.at(1, 1) = f;
  r.at(2, 2) = (zFar + zNear) / (zNear - zFar);
  r.at(2, 3) = 2 * zFar * zNear / (zNear - zFar);
  // Puts -z into w, so the divide in MultiplyPoint shrinks distant points; the next line clears
  // the identity's 1, which would otherwise add to w.
  r.at(3, 2) = -1;
  r.at(3, 3) = 0;
  return r;
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.at(row, k) * b.at(k, c);
      r.at(row, c) = s;
    }
  return r;
}

Vec3 Mat4::MultiplyPoint(Vec3 p) const {
  const float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
  const float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
  const float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
  const float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
  // A w of 1 needs no divide, and a w of 0 has no finite point, so the undivided values are
  // returned.
  if (w != 1.0f && w != 0.0f) return {x / w, y / w, z / w};
  return {x, y, z};
}

Vec3 Mat4::MultiplyVector(Vec3 v) const {
  return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z, at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
          at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

Mat4 Mat4::Inverse() const {
  // Gauss-Jordan elimination with partial pivoting on a copy.
  float a[4][8];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      a[r][c] = at(r, c);
      // The right half starts as the identity and receives every row operation, so it holds the
      // inverse once the left half is reduced to the identity.
      a[r][c + 4] = r == c ? 1.0f : 0.0f;
    }
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 4; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    // Even the largest remaining entry is near zero, so dividing by it would blow up.
    if (std::fabs(a[pivot][col]) < 1e-12f) return Mat4{};
    if (pivot != col)
      for (int c = 0; c < 8; ++c) std::swap(a[pivot][c], a[col][c]);
    const float inv = 1.0f / a[col][col];
    for (int c = 0; c < 8; ++c) a[col][c] *= inv;
    for (int r = 0; r < 4; ++r) {
      if (r == col || a[r][col] == 0.0f) continue;
      const float f = a[r][col];
      for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
    }
  }
  Mat4 out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.at(r, c) = a[r][c + 4];
  return out;
}

}  // namespace engine
