/*
 * Checks the WebM encoder by a round trip: a scene drawn with cairo is encoded, opened as an
 * engine clip, decoded frame by frame and compared with a fresh drawing of the same frame.
 * DrawScene is both the encoder's callback and the reference, so its picture must depend on the
 * frame index alone. A second test gives settings that the encoder must turn down.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/render/Texture.h"
#include "engine/video/VideoClip.h"
#include "engine/video/VideoDecoder.h"
#include "tools/video/WebmEncoder.h"

namespace {

using tools::video::EncodeWebm;
using tools::video::WebmSettings;

// A moving picture with edges and a gradient, so the test sees more than flat colour.
void DrawScene(cairo_t* cr, int i) {
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, 120);
  cairo_pattern_add_color_stop_rgb(sky, 0, 0.05, 0.05, 0.25);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0.6, 0.2, 0.5);
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  cairo_pattern_destroy(sky);
  cairo_set_source_rgb(cr, 1, 0.9, 0.2);
  // The box moves 8 pixels a frame; in frame 11 it spans columns 98 to 138, still inside the width
  // of 160.
  cairo_rectangle(cr, 10 + i * 8, 40, 40, 30);
  cairo_fill(cr);
}

TEST(WebmEncoderTest, TheSameFramesGiveTheSameBytesAndDecodeCloseToTheDrawing) {
  const WebmSettings settings{160, 120, 30, 600'000};
  constexpr int kFrames = 12;
  auto first = EncodeWebm(settings, kFrames, &DrawScene);
  auto second = EncodeWebm(settings, kFrames, &DrawScene);
  ASSERT_TRUE(first.ok()) << first.error().message;
  ASSERT_TRUE(second.ok());
  // Anything that changed from run to run, such as a time of writing, would break this.
  EXPECT_EQ(first.value(), second.value());

  auto clip = engine::VideoClip::FromMemory(first.value(), "scene");
  ASSERT_TRUE(clip.ok()) << clip.error().message;
  EXPECT_EQ(clip.value()->width(), 160);
  EXPECT_EQ(clip.value()->height(), 120);
  EXPECT_EQ(clip.value()->frameCount(), kFrames);
  EXPECT_NEAR(clip.value()->length(), kFrames / 30.0, 0.002);

  auto decoder = engine::VideoDecoder::Open(clip.value());
  ASSERT_TRUE(decoder.ok()) << decoder.error().message;
  auto texture = engine::Texture::Blank(160, 120, "out");
  cairo_surface_t* drawn = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 160, 120);
  cairo_t* cr = cairo_create(drawn);
  for (int i = 0; i < kFrames; ++i) {
    auto next = decoder.value()->Next();
    ASSERT_TRUE(next.ok() && next.value().has_value()) << "frame " << i;
    EXPECT_NEAR(*next.value(), i / 30.0, 0.002);
    SDL_Surface* out = texture->surface();
    decoder.value()->Convert(static_cast<std::uint8_t*>(out->pixels), out->pitch);
    DrawScene(cr, i);
    // Cairo may hold drawing back, so the surface is flushed before its pixels are read directly.
    cairo_surface_flush(drawn);
    // The mean difference per channel stays small, and the moving box is where it was drawn.
    const auto* want = cairo_image_surface_get_data(drawn);
    const int stride = cairo_image_surface_get_stride(drawn);
    double total = 0;
    for (int y = 0; y < 120; ++y) {
      for (int x = 0; x < 160; ++x) {
        const auto* w = want + y * stride + x * 4;  // B, G, R, x
        const auto* g = static_cast<const std::uint8_t*>(out->pixels) + y * out->pitch + x * 4;  // R, G, B, A
        total += std::abs(g[0] - w[2]) + std::abs(g[1] - w[1]) + std::abs(g[2] - w[0]);
      }
    }
    EXPECT_LT(total / (160.0 * 120 * 3), 6.0) << "frame " << i;
    // The sample is the box's centre: row 55 lies midway from 40 to 70, column 30 + 8i midway from
    // 10 + 8i to 50 + 8i. The sky's red is at most 0.6 (153), so a missing box fails the first
    // check.
    const auto* box = static_cast<const std::uint8_t*>(out->pixels) + 55 * out->pitch + (30 + i * 8) * 4;
    EXPECT_GT(box[0], 200) << "frame " << i;
    EXPECT_LT(box[2], 90) << "frame " << i;
  }
  // One call past the last frame: the end of a clip is a success without a value, not an error.
  auto end = decoder.value()->Next();
  ASSERT_TRUE(end.ok());
  EXPECT_FALSE(end.value().has_value());
  cairo_destroy(cr);
  cairo_surface_destroy(drawn);
}

TEST(WebmEncoderTest, RefusesSettingsItCannotEncode) {
  const auto draw = [](cairo_t*, int) {};
  EXPECT_FALSE(EncodeWebm(WebmSettings{0, 120, 30, 600'000}, 3, draw).ok());
  EXPECT_FALSE(EncodeWebm(WebmSettings{160, 120, 30, 600'000}, 0, draw).ok());
}

}  // namespace
