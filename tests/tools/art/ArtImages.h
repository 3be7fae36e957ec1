#pragma once
// Reading the art tool's PNG output back for the tests.
#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace art_test {

struct ImageDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Image = std::unique_ptr<cairo_surface_t, ImageDeleter>;

/// The resource folder the build draws into.
inline std::filesystem::path ResourceDir() { return VANTU_RESOURCE_DIR; }

/// Loads "<resource dir>/<name>.png"; null when it is missing or unreadable.
inline Image LoadResourcePng(const std::string& name) {
  const auto path = ResourceDir() / (name + ".png");
  if (!std::filesystem::exists(path)) return nullptr;
  Image image(cairo_image_surface_create_from_png(path.c_str()));
  if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  return image;
}

inline int Width(const Image& i) { return cairo_image_surface_get_width(i.get()); }
inline int Height(const Image& i) { return cairo_image_surface_get_height(i.get()); }

/// Alpha (0-255) of one pixel.
inline int AlphaAt(const Image& i, int x, int y) {
  const unsigned char* row = cairo_image_surface_get_data(i.get()) + y * cairo_image_surface_get_stride(i.get());
  std::uint32_t pixel = 0;  // ARGB32 in native order: alpha in the top byte
  std::memcpy(&pixel, row + 4 * x, 4);
  return static_cast<int>(pixel >> 24);
}

/// Share of the pixels whose alpha is at least `threshold`.
inline double Coverage(const Image& i, int threshold = 32) {
  long covered = 0;
  for (int y = 0; y < Height(i); ++y) {
    for (int x = 0; x < Width(i); ++x) covered += AlphaAt(i, x, y) >= threshold ? 1 : 0;
  }
  return static_cast<double>(covered) / (static_cast<double>(Width(i)) * Height(i));
}

}  // namespace art_test
