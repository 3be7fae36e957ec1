#pragma once
// Owned Cairo images: the one handle type every stage of the art tool passes around.
#include <cairo.h>

#include <memory>

namespace tools::art {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
/// An image the holder owns; destroyed with the handle.
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

/// A new, fully transparent premultiplied ARGB32 image of w x h pixels.
inline Surface NewImage(int width, int height) {
  return Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
}

}  // namespace tools::art
