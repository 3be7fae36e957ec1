#pragma once
// Reads the packets of a WebM file held in memory: the Matroska demuxer only (no format probing),
// reading through a custom input over the bytes, never from a file. The clip and its decoder share it.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/core/Result.h"

struct AVCodecParameters;
struct AVFormatContext;
struct AVIOContext;
struct AVPacket;

namespace engine {

class MemoryDemuxer {
 public:
  /// Opens the bytes (which must outlive the demuxer) and finds their VP8 video stream.
  static Result<std::unique_ptr<MemoryDemuxer>> Open(std::span<const std::uint8_t> bytes);
  ~MemoryDemuxer();
  MemoryDemuxer(const MemoryDemuxer&) = delete;
  MemoryDemuxer& operator=(const MemoryDemuxer&) = delete;

  /// Reads the next packet of the video stream into `packet` (unref'd first); false at the end,
  /// an error for a damaged file.
  Result<bool> Read(AVPacket* packet);

  const AVCodecParameters& parameters() const;
  /// The stream's time base as seconds per tick, and its frame rate (0 when it declares none).
  double secondsPerTick() const { return secondsPerTick_; }
  double frameRate() const { return frameRate_; }

 private:
  MemoryDemuxer() = default;
  static int ReadBytes(void* self, std::uint8_t* buffer, int size);
  static std::int64_t Seek(void* self, std::int64_t offset, int whence);

  std::span<const std::uint8_t> bytes_;
  std::int64_t position_ = 0;
  AVIOContext* io_ = nullptr;
  AVFormatContext* format_ = nullptr;
  int stream_ = -1;
  double secondsPerTick_ = 0, frameRate_ = 0;
};

/// The one-line text of an FFmpeg error code.
std::string AvErrorText(int code);

}  // namespace engine
