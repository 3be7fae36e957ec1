/*
 * Builds the pictures in memory and returns their encoded bytes as a string, so a test needs no
 * image files.
 */
#pragma once
// Small promotion pictures for the widget tests: a PNG of one colour and a GIF of a few colours.
#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/GifWriter.h"

namespace game::test {

inline std::string PngOf(int size, double r, double g, double b) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, r, g, b);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::string bytes;
  cairo_surface_write_to_png_stream(
      surface,
      [](void* out, const unsigned char* data, unsigned int length) {
        // Cairo hands over the PNG in pieces, so each is appended to the string passed as the
        // closure.
        static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  cairo_surface_destroy(surface);
  return bytes;
}

inline std::string GifOf(int size, int frames) {
  std::vector<tools::GifFrame> list;
  for (int i = 0; i < frames; ++i) {
    tools::GifFrame frame;
    frame.delayMs = 100;
    // Every pixel of a frame gets the same colour, which shifts from frame to frame: frame 0 is
    // (0, 120, 200) and frame 1 is (60, 120, 140).
    for (int p = 0; p < size * size; ++p)
      frame.rgba.insert(frame.rgba.end(), {static_cast<std::uint8_t>(60 * i), 120, static_cast<std::uint8_t>(200 - 60 * i), 255});
    list.push_back(std::move(frame));
  }
  std::string error;
  return tools::EncodeGif(size, size, list, error);
}

}  // namespace game::test
