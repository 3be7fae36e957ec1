/*
 * Lets FFmpeg demux a WebM file straight from a byte span. Open builds the I/O context over
 * ReadBytes and Seek, opens the container on top of it and picks the VP8 stream; Read then hands
 * out that stream's packets. The two callbacks receive the demuxer itself as their opaque pointer
 * and share position_, so the object must stay at one address, which is why it is created on the
 * heap.
 */
#include "engine/video/MemoryDemuxer.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace engine {
namespace {
constexpr int kIoBufferBytes = 32 * 1024;
}  // namespace

std::string AvErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

Result<std::unique_ptr<MemoryDemuxer>> MemoryDemuxer::Open(std::span<const std::uint8_t> bytes) {
  // The library's own messages stay quiet: every failure comes back as an error with its reason.
  static const bool quiet = (av_log_set_level(AV_LOG_QUIET), true);
  (void)quiet;
  std::unique_ptr<MemoryDemuxer> d(new MemoryDemuxer());
  d->bytes_ = bytes;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
  if (buffer == nullptr) return Error{"out of memory"};
  d->io_ = avio_alloc_context(buffer, kIoBufferBytes, 0, d.get(), &MemoryDemuxer::ReadBytes, nullptr,
                              &MemoryDemuxer::Seek);
  if (d->io_ == nullptr) {
    // No context has taken the buffer over yet, so it is freed here; on later failures the
    // destructor of d releases what was built.
    av_free(buffer);
    return Error{"out of memory"};
  }
  d->format_ = avformat_alloc_context();
  if (d->format_ == nullptr) return Error{"out of memory"};
  d->format_->pb = d->io_;
  d->format_->flags |= AVFMT_FLAG_CUSTOM_IO;
  const AVInputFormat* webm = av_find_input_format("matroska");
  if (int rc = avformat_open_input(&d->format_, nullptr, webm, nullptr); rc < 0) {
    d->format_ = nullptr;  // freed by a failed open
    return Error{"not a WebM file (" + AvErrorText(rc) + ")"};
  }
  if (int rc = avformat_find_stream_info(d->format_, nullptr); rc < 0)
    return Error{"unreadable stream info (" + AvErrorText(rc) + ")"};
  d->stream_ = av_find_best_stream(d->format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (d->stream_ < 0) return Error{"no video stream"};
  const AVStream* stream = d->format_->streams[d->stream_];
  if (stream->codecpar->codec_id != AV_CODEC_ID_VP8) return Error{"the video stream is not VP8"};
  if (stream->time_base.num <= 0 || stream->time_base.den <= 0) return Error{"no time base"};
  // A time base of 1/1000 gives 0.001, so a timestamp of 1500 ticks means 1.5 seconds.
  d->secondsPerTick_ = av_q2d(stream->time_base);
  const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
  d->frameRate_ = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
  return d;
}

MemoryDemuxer::~MemoryDemuxer() {
  // The format context reads through io_, so it is closed first. With custom I/O, closing it
  // leaves io_ to its owner.
  if (format_ != nullptr) avformat_close_input(&format_);
  if (io_ != nullptr) {
    // FFmpeg may have replaced the buffer passed in at creation, so the one the context holds now
    // is freed. Freeing the context does not free its buffer.
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
}

Result<bool> MemoryDemuxer::Read(AVPacket* packet) {
  for (;;) {
    av_packet_unref(packet);
    const int rc = av_read_frame(format_, packet);
    if (rc == AVERROR_EOF) return false;
    if (rc < 0) return Error{"damaged file (" + AvErrorText(rc) + ")"};
    // Packets of other streams, such as audio, are dropped by going round again, where the unref
    // releases their data.
    if (packet->stream_index == stream_) return true;
  }
}

const AVCodecParameters& MemoryDemuxer::parameters() const { return *format_->streams[stream_]->codecpar; }

int MemoryDemuxer::ReadBytes(void* self, std::uint8_t* buffer, int size) {
  auto& d = *static_cast<MemoryDemuxer*>(self);
  const auto total = static_cast<std::int64_t>(d.bytes_.size());
  const std::int64_t count = std::min<std::int64_t>(size, total - d.position_);
  // The end must be reported as AVERROR_EOF, not as zero bytes. With 10 bytes left and 100 asked
  // for, one call returns 10 and the next returns the end code.
  if (count <= 0) return AVERROR_EOF;
  std::memcpy(buffer, d.bytes_.data() + d.position_, static_cast<std::size_t>(count));
  d.position_ += count;
  return static_cast<int>(count);
}

std::int64_t MemoryDemuxer::Seek(void* self, std::int64_t offset, int whence) {
  auto& d = *static_cast<MemoryDemuxer*>(self);
  const auto total = static_cast<std::int64_t>(d.bytes_.size());
  // A size query returns the total and leaves the position alone.
  if ((whence & AVSEEK_SIZE) != 0) return total;
  std::int64_t target = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = d.position_ + offset; break;
    case SEEK_END: target = total + offset; break;
    default: return AVERROR(EINVAL);
  }
  // A target equal to total is valid, and the next read there reports the end. A refused seek
  // leaves position_ unchanged.
  if (target < 0 || target > total) return AVERROR(EINVAL);
  d.position_ = target;
  return target;
}

}  // namespace engine
