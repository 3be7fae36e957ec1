/*
 * Copies a layer's alpha into floats, blurs it by repeated box averages along rows and columns,
 * and rounds the result into an A8 mask. Staying in floats until the end keeps rounding errors
 * from piling up between passes.
 */
#include "tools/art/SoftShadow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tools::art {
namespace {

// One box pass along a line of `count` values spaced `step` apart, zero beyond the ends.
void BoxLine(const float* in, float* out, int count, int step, int radius) {
  const float scale = 1.0f / static_cast<float>(2 * radius + 1);
  float sum = 0;
  // The sum starts as the window of element 0, then slides by one entering and one leaving value,
  // so the cost per element does not grow with the radius. Input and output must be separate, as
  // leaving values are read again.
  for (int i = 0; i <= radius && i < count; ++i) sum += in[i * step];
  for (int i = 0; i < count; ++i) {
    out[i * step] = sum * scale;
    const int enter = i + radius + 1;
    const int leave = i - radius;
    if (enter < count) sum += in[enter * step];
    if (leave >= 0) sum -= in[leave * step];
  }
}

}  // namespace

Surface BlurredAlpha(cairo_surface_t* layer, double radius) {
  cairo_surface_flush(layer);
  const int w = cairo_image_surface_get_width(layer);
  const int h = cairo_image_surface_get_height(layer);
  const int stride = cairo_image_surface_get_stride(layer);
  const unsigned char* data = cairo_image_surface_get_data(layer);

  std::vector<float> a(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  std::vector<float> b(a.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint32_t pixel = 0;
      std::memcpy(&pixel, data + y * stride + x * 4, 4);
      a[static_cast<std::size_t>(y * w + x)] = static_cast<float>(pixel >> 24);
    }
  }
  const double sigma = std::max(0.0, radius) / 2.0;
  // Three boxes of width 2b + 1 have a variance of ((2b + 1)^2 - 1) / 4; solving for sigma^2 gives
  // b. Radius 6 means sigma 3 and b = 2.54, rounded to 3.
  const int box = static_cast<int>(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0));
  if (box > 0) {
    for (int pass = 0; pass < 3; ++pass) {
      // Rows go from a to b and columns back from b to a, so each pass ends with its result in a.
      for (int y = 0; y < h; ++y) BoxLine(&a[static_cast<std::size_t>(y * w)], &b[static_cast<std::size_t>(y * w)], w, 1, box);
      for (int x = 0; x < w; ++x) BoxLine(&b[static_cast<std::size_t>(x)], &a[static_cast<std::size_t>(x)], h, w, box);
    }
  }

  Surface mask(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h));
  cairo_surface_flush(mask.get());
  unsigned char* out = cairo_image_surface_get_data(mask.get());
  const int outStride = cairo_image_surface_get_stride(mask.get());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float v = std::clamp(a[static_cast<std::size_t>(y * w + x)], 0.0f, 255.0f);
      out[y * outStride + x] = static_cast<unsigned char>(std::lround(v));
    }
  }
  cairo_surface_mark_dirty(mask.get());
  return mask;
}

}  // namespace tools::art
