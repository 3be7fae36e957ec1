#pragma once
// Draws into a surface in memory with SDL's software renderer: headless screenshots and tests.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/RenderTarget.h"

struct SDL_Surface;

namespace engine {

/// One pixel as stored, 8 bits a channel.
struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  friend constexpr bool operator==(Color32, Color32) = default;
};

class OffscreenRenderer : public RenderTarget {
 public:
  /// A target of `width` x `height` pixels, all of them the game's screen; nothing (and an error
  /// line) when SDL refuses.
  static std::unique_ptr<OffscreenRenderer> Create(int width, int height);
  /// The same, with the game's screen kept 9:16 inside it and black bars on the sides too long,
  /// as the window does.
  static std::unique_ptr<OffscreenRenderer> CreateLetterboxed(int width, int height);
  ~OffscreenRenderer() override;

  PixelBox content() const override;
  /// The pixel at (x, y) of the last frame; transparent black outside the surface.
  Color32 ReadPixel(int x, int y) const;
  /// Writes the last frame as a PNG file; false (and a warning) on failure.
  bool SavePng(const std::string& file) const;
  /// The surface drawn into (RGBA32), owned by this target.
  SDL_Surface* surface() const { return surface_; }

 private:
  OffscreenRenderer(SDL_Surface* surface, PixelBox content) : surface_(surface), content_(content) {}
  static std::unique_ptr<OffscreenRenderer> Make(int width, int height, bool letterbox);

  SDL_Surface* surface_;
  PixelBox content_;
};

}  // namespace engine
