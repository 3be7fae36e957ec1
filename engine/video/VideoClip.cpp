/*
 * Turns WebM bytes into an immutable clip, or into an error that carries the clip's name.
 * FromMemory stores the bytes in the clip, opens a temporary demuxer over them, checks the frame
 * size and then walks the packets to count frames and measure the length. Load only fetches the
 * bytes of a resource and passes them on.
 */
#include "engine/video/VideoClip.h"

#include <algorithm>
#include <array>
#include <cmath>

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
}

#include "engine/platform/ContentLimits.h"
#include "engine/platform/Resources.h"
#include "engine/video/MemoryDemuxer.h"

namespace engine {
namespace {
Error ClipError(const std::string& name, const std::string& why) { return Error{"Video clip " + name + ": " + why}; }
}  // namespace

Result<std::shared_ptr<const VideoClip>> VideoClip::FromMemory(std::vector<std::uint8_t> bytes, std::string name) {
  std::shared_ptr<VideoClip> clip(new VideoClip());
  clip->name_ = std::move(name);
  clip->bytes_ = std::move(bytes);
  // The demuxer keeps a view of the bytes, so they are moved into the clip first and not touched
  // afterwards.
  auto opened = MemoryDemuxer::Open(clip->bytes_);
  if (!opened) return ClipError(clip->name_, opened.error().message);
  MemoryDemuxer& demuxer = *opened.value();
  const AVCodecParameters& p = demuxer.parameters();
  if (p.width <= 0 || p.height <= 0) return ClipError(clip->name_, "no frame size");
  // Both sides are widened before multiplying, since 65536 x 65536 would already overflow a 32-bit
  // int.
  const auto pixels = static_cast<std::uint64_t>(p.width) * static_cast<std::uint64_t>(p.height);
  if (pixels > ContentLimits::Current().imageMaxPixels)
    return ClipError(clip->name_, std::to_string(p.width) + " x " + std::to_string(p.height) +
                                      " pixels is past image_max_pixels");
  clip->width_ = p.width;
  clip->height_ = p.height;

  // The length is the end of the last frame: read every packet (no decoding) to find it.
  AVPacket* packet = av_packet_alloc();
  if (packet == nullptr) return ClipError(clip->name_, "out of memory");
  std::int64_t lastEnd = 0;
  int frames = 0;
  Result<bool> more = demuxer.Read(packet);
  for (; more && more.value(); more = demuxer.Read(packet)) {
    // A packet without a timestamp counts neither as a frame nor towards the length.
    if (packet->pts == AV_NOPTS_VALUE) continue;
    ++frames;
    lastEnd = std::max(lastEnd, packet->pts + std::max<std::int64_t>(packet->duration, 0));
  }
  av_packet_free(&packet);
  // The loop ends both at the end of the file and on a read error; only the error leaves more
  // without a value.
  if (!more) return ClipError(clip->name_, more.error().message);
  if (frames == 0) return ClipError(clip->name_, "no frames");
  clip->frames_ = frames;
  clip->frameRate_ = demuxer.frameRate();
  double length = static_cast<double>(lastEnd) * demuxer.secondsPerTick();
  // Packets without a duration end one frame after they start.
  if (clip->frameRate_ > 0) length = std::max(length, frames / clip->frameRate_);
  if (!(length > 0) || !std::isfinite(length)) return ClipError(clip->name_, "no length");
  clip->length_ = length;
  return std::shared_ptr<const VideoClip>(std::move(clip));
}

Result<std::shared_ptr<const VideoClip>> VideoClip::Load(std::string_view path) {
  static constexpr std::array<std::string_view, 1> kExtensions = {".webm"};
  auto bytes = Resources::LoadBytes(path, kExtensions);
  if (!bytes) return ClipError(std::string(path), "no such resource");
  return FromMemory(std::move(*bytes), std::string(path));
}

}  // namespace engine
