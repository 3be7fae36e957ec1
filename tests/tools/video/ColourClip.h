#pragma once
// Small clips for the video tests: frame i painted one solid colour of kColours, encoded with the
// pipeline's encoder, and the colour a decoded frame shows.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/render/Texture.h"
#include "tools/video/WebmEncoder.h"

namespace videotest {

struct Rgb {
  int r, g, b;
};

inline constexpr Rgb kColours[] = {{230, 30, 30}, {30, 200, 40}, {40, 60, 220}, {240, 240, 240}, {240, 200, 20}, {20, 20, 20}};
inline constexpr int kColourCount = 6;

/// A clip of `frames` frames at `fps`, frame i of colour kColours[i % kColourCount].
inline std::vector<std::uint8_t> ColourClip(int frames = kColourCount, int fps = 10, int width = 64, int height = 48) {
  tools::video::WebmSettings settings{width, height, fps, 400'000};
  auto bytes = tools::video::EncodeWebm(settings, frames, [](cairo_t* cr, int i) {
    const Rgb c = kColours[i % kColourCount];
    cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
    cairo_paint(cr);
  });
  if (!bytes) std::abort();
  return std::move(bytes.value());
}

/// The index of the kColours entry nearest the texture's centre pixel, or -1 when none is within 24 a channel.
inline int ColourAtCentre(const engine::Texture& texture) {
  const SDL_Surface* s = texture.surface();
  const auto* p = static_cast<const std::uint8_t*>(s->pixels) + (s->h / 2) * s->pitch + (s->w / 2) * 4;
  for (int i = 0; i < kColourCount; ++i) {
    const Rgb c = kColours[i];
    if (std::abs(p[0] - c.r) <= 24 && std::abs(p[1] - c.g) <= 24 && std::abs(p[2] - c.b) <= 24) return i;
  }
  return -1;
}

}  // namespace videotest
