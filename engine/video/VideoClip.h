#pragma once
// A video clip: VP8 in WebM, held encoded in memory (a bundle entry or a resource file) and checked
// when made: the container opens, holds a VP8 stream whose frame size is within the
// image_max_pixels setting, and its packets read through to the end. Players decode it.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

class VideoClip {
 public:
  /// Checks and keeps the bytes; an error naming the clip and the fault for anything else.
  static Result<std::shared_ptr<const VideoClip>> FromMemory(std::vector<std::uint8_t> bytes, std::string name);
  /// Loads a built-in clip by resource path ("Video/defeat_1", file extension ".webm").
  static Result<std::shared_ptr<const VideoClip>> Load(std::string_view path);

  const std::string& name() const { return name_; }
  int width() const { return width_; }
  int height() const { return height_; }
  /// Frames in the clip, and how long it plays in seconds (the last frame's end).
  int frameCount() const { return frames_; }
  double length() const { return length_; }
  double frameRate() const { return frameRate_; }
  std::span<const std::uint8_t> bytes() const { return bytes_; }

 private:
  VideoClip() = default;

  std::string name_;
  std::vector<std::uint8_t> bytes_;
  int width_ = 0, height_ = 0, frames_ = 0;
  double length_ = 0, frameRate_ = 0;
};

}  // namespace engine
