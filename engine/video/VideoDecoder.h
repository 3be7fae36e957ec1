#pragma once
// Decodes one clip's frames in order, into RGBA pixels of the clip's size. The clip's packets are
// read out of the file when it opens, and its buffers (frame, scaler) are made once and reused, so
// decoding frame after frame allocates nothing of ours.
#include <memory>
#include <optional>

#include "engine/core/Result.h"

namespace engine {

class VideoClip;

class VideoDecoder {
 public:
  static Result<std::unique_ptr<VideoDecoder>> Open(std::shared_ptr<const VideoClip> clip);
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  /// Decodes the next frame and gives its start time in seconds; nothing after the last frame; an
  /// error for a frame that cannot be decoded.
  Result<std::optional<double>> Next();
  /// Writes the frame Next decoded into `rgba` (clip width x height, `pitch` bytes a row).
  void Convert(std::uint8_t* rgba, int pitch);
  /// Back to the first frame.
  Result<void> Rewind();

  const VideoClip& clip() const { return *clip_; }

 private:
  struct State;
  explicit VideoDecoder(std::shared_ptr<const VideoClip> clip);

  std::shared_ptr<const VideoClip> clip_;
  std::unique_ptr<State> state_;
};

}  // namespace engine
