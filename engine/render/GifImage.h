#pragma once
// An animated GIF decoded into one picture per frame, each the whole screen of the GIF as it looks
// after that frame (disposal and transparency applied), with the time it stays up. The bytes are
// untrusted: all frames together may have at most the gif_max_pixels setting's pixels, each frame
// counted at its screen's size, its own size or 4096, whichever is largest.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

struct Sprite;

class GifImage {
 public:
  struct Frame {
    std::shared_ptr<Sprite> sprite;  ///< the whole screen, centred pivot
    int delayMs = 0;                 ///< at least kMinDelayMs
  };

  /// Decodes every frame. A file cut short or broken after its first frame keeps the frames before
  /// the fault (a warning); one with no frame, no colours, or beyond the limit is an error.
  static Result<GifImage> Decode(std::span<const std::uint8_t> bytes, const std::string& name);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<Frame>& frames() const { return frames_; }
  /// All frames' delays added up.
  int lengthMs() const;

  /// A delay below this (many files write 0 or 1 hundredths) shows the frame this long.
  static constexpr int kMinDelayMs = 20;
  static constexpr int kShortDelayMs = 100;
  /// The least pixels a frame is counted at.
  static constexpr std::uint64_t kFramePixelFloor = 4096;

 private:
  int width_ = 0, height_ = 0;
  std::vector<Frame> frames_;
};

}  // namespace engine
