#pragma once
// Encodes frames drawn with Cairo into a VP8 WebM file in memory, with fixed settings on one thread
// and the muxer's bit-exact mode, so the same frames give the same bytes on every build.
#include <cstdint>
#include <functional>
#include <vector>

#include <cairo.h>

#include "engine/core/Result.h"

namespace tools::video {

struct WebmSettings {
  int width = 720;
  int height = 405;
  int framesPerSecond = 30;
  /// Target bits a second; the clips are flat drawings, so a low rate keeps them small.
  std::int64_t bitRate = 600'000;
};

/// Draws frame `index` of the clip onto `cr` (a cleared ARGB surface of the clip's size).
using FrameDrawer = std::function<void(cairo_t* cr, int index)>;

/// The WebM bytes of `frames` frames, or the reason encoding failed.
engine::Result<std::vector<std::uint8_t>> EncodeWebm(const WebmSettings& settings, int frames, const FrameDrawer& draw);

}  // namespace tools::video
