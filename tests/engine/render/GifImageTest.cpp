/*
 * Encodes small GIFs in memory and decodes them again with GifImage, so the tests need no picture
 * files. Flat builds the input frames, Encode turns them into a byte string, Span lends those
 * bytes to the decoder, and PixelAt reads colours back from a decoded surface. The settings are
 * shared between tests, so each test resets them before it decodes.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/platform/Settings.h"
#include "engine/render/GifImage.h"
#include "engine/render/Sprite.h"
#include "tools/common/GifWriter.h"

namespace {

using engine::GifImage;

struct Rgba {
  std::uint8_t r, g, b, a;
};

// A frame of one colour with a clear (transparent) left column.
tools::GifFrame Flat(int size, Rgba colour, int delayMs) {
  tools::GifFrame frame;
  frame.delayMs = delayMs;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Column 0 has alpha 0 in every frame, so a decoder that left the previous frame's pixels in
      // place would show them there.
      const bool clear = x == 0;
      frame.rgba.insert(frame.rgba.end(), {colour.r, colour.g, colour.b, clear ? std::uint8_t{0} : colour.a});
    }
  return frame;
}

std::string Encode(const std::vector<tools::GifFrame>& frames, int size) {
  std::string error;
  std::string bytes = tools::EncodeGif(size, size, frames, error);
  EXPECT_FALSE(bytes.empty()) << error;
  return bytes;
}

// A view, not a copy: the string has to outlive the span.
std::span<const std::uint8_t> Span(const std::string& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// Rows step by the pitch, which SDL may pad, and columns by 4 bytes, read as red, green, blue,
// alpha. The point must lie inside the surface.
Rgba PixelAt(const GifImage::Frame& frame, int x, int y) {
  const SDL_Surface* surface = frame.sprite->texture->surface();
  const auto* pixel = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
  return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

const std::vector<tools::GifFrame> kThree = {Flat(16, {230, 40, 40, 255}, 50), Flat(16, {40, 200, 60, 255}, 120),
                                             Flat(16, {40, 60, 220, 255}, 0)};

TEST(GifImage, FramesAndDelaysAreRead) {
  engine::Settings::Reset();
  const std::string bytes = Encode(kThree, 16);
  const auto decoded = GifImage::Decode(Span(bytes), "three");
  ASSERT_TRUE(decoded) << decoded.error().Message();
  EXPECT_EQ(decoded->width(), 16);
  EXPECT_EQ(decoded->height(), 16);
  ASSERT_EQ(decoded->frames().size(), 3u);
  // A frame without a delay shows for the usual short time.
  EXPECT_EQ(decoded->frames()[0].delayMs, 50);
  EXPECT_EQ(decoded->frames()[1].delayMs, 120);
  EXPECT_EQ(decoded->frames()[2].delayMs, GifImage::kShortDelayMs);
  // 50 + 120 + 100: the frame stored with a delay of 0 counts with its replacement, which pins
  // kShortDelayMs at 100.
  EXPECT_EQ(decoded->lengthMs(), 270);
  const Rgba expected[] = {{230, 40, 40, 255}, {40, 200, 60, 255}, {40, 60, 220, 255}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Rgba inside = PixelAt(decoded->frames()[i], 8, 8);
    EXPECT_NEAR(inside.r, expected[i].r, 8);
    EXPECT_NEAR(inside.g, expected[i].g, 8);
    EXPECT_NEAR(inside.b, expected[i].b, 8);
    EXPECT_EQ(inside.a, 255);
    EXPECT_EQ(PixelAt(decoded->frames()[i], 0, 8).a, 0);  // cleared by the frame before it
  }
}

TEST(GifImage, BrokenOrOversizedFilesAreBounded) {
  engine::Settings::Reset();
  const std::string bytes = Encode(kThree, 16);
  struct Case {
    const char* what;
    std::string bytes;
    const char* setting;
    int frames;  // 0: an error
  };
  // A cut file keeps the frames completed before the cut, here two of three. The 16 x 16 screen
  // has 256 pixels, so a limit of 100 refuses the file outright.
  const Case cases[] = {
      {"cut inside the last frame", bytes.substr(0, bytes.size() - 20), "", 2},
      {"cut inside the header", bytes.substr(0, 9), "", 0},
      {"not a GIF", "\x89PNG\r\n\x1a\n0000", "", 0},
      {"more frames than allowed", bytes, "gif_max_pixels=8192", 2},
      {"a screen larger than allowed", bytes, "gif_max_pixels=100", 0},
      {"empty", "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the limit a case before may have set.
    engine::Settings::Reset();
    if (*c.setting) {
      ASSERT_TRUE(engine::Settings::Apply(c.setting));
    }
    const auto decoded = GifImage::Decode(Span(c.bytes), c.what);
    if (c.frames == 0) {
      EXPECT_FALSE(decoded);
    } else {
      ASSERT_TRUE(decoded) << decoded.error().Message();
      EXPECT_EQ(decoded->frames().size(), static_cast<std::size_t>(c.frames));
    }
  }
  engine::Settings::Reset();
}

}  // namespace
