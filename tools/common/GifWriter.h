#pragma once
// Encodes RGBA frames into a looping animated GIF with giflib: each frame its own 255-colour
// palette (median cut) plus one transparent entry for pixels under half opacity. The same frames
// give the same bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct GifFrame {
  std::vector<std::uint8_t> rgba;  ///< width x height pixels, 4 bytes each, rows top-down
  int delayMs = 100;               ///< kept to hundredths of a second
};

/// The GIF bytes of `frames` (all `width` x `height`); empty and `error` on failure.
std::string EncodeGif(int width, int height, const std::vector<GifFrame>& frames, std::string& error);

}  // namespace tools
