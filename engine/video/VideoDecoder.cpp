#include "engine/video/VideoDecoder.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "engine/video/MemoryDemuxer.h"
#include "engine/video/VideoClip.h"

namespace engine {

// The clip's packets are read out of the file once, when the decoder opens, so the frames that
// follow only decode.
struct VideoDecoder::State {
  std::vector<AVPacket*> packets;
  std::size_t nextPacket = 0;
  double secondsPerTick = 0;
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;
  SwsContext* scaler = nullptr;
  // The converter writes whole vector blocks, past the last pixel of a row whose width is not a
  // multiple of its block; it converts into this padded buffer, whose rows are then copied out.
  std::vector<std::uint8_t> converted;
  bool drained = false;  // every packet was sent and the decoder has been told

  ~State() {
    sws_freeContext(scaler);
    av_frame_free(&frame);
    for (AVPacket*& packet : packets) av_packet_free(&packet);
    avcodec_free_context(&codec);
  }
};

VideoDecoder::VideoDecoder(std::shared_ptr<const VideoClip> clip) : clip_(std::move(clip)), state_(new State()) {}
VideoDecoder::~VideoDecoder() = default;

Result<std::unique_ptr<VideoDecoder>> VideoDecoder::Open(std::shared_ptr<const VideoClip> clip) {
  if (clip == nullptr) return Error{"no clip"};
  std::unique_ptr<VideoDecoder> d(new VideoDecoder(clip));
  const std::string& name = clip->name();
  State& s = *d->state_;
  auto demuxer = MemoryDemuxer::Open(clip->bytes());
  if (!demuxer) return Error{"Video clip " + name + ": " + demuxer.error().message};
  s.secondsPerTick = demuxer.value()->secondsPerTick();
  for (;;) {
    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr) return Error{"out of memory"};
    s.packets.push_back(packet);
    auto more = demuxer.value()->Read(packet);
    if (!more) return Error{"Video clip " + name + ": " + more.error().message};
    if (!more.value()) break;
  }
  av_packet_free(&s.packets.back());  // the one the end was read into
  s.packets.pop_back();
  const AVCodec* vp8 = avcodec_find_decoder(AV_CODEC_ID_VP8);
  if (vp8 == nullptr) return Error{"Video clip " + name + ": no VP8 decoder"};
  s.codec = avcodec_alloc_context3(vp8);
  s.frame = av_frame_alloc();
  if (s.codec == nullptr || s.frame == nullptr) return Error{"out of memory"};
  if (avcodec_parameters_to_context(s.codec, &demuxer.value()->parameters()) < 0)
    return Error{"Video clip " + name + ": bad codec parameters"};
  s.codec->thread_count = 1;
  if (int rc = avcodec_open2(s.codec, vp8, nullptr); rc < 0)
    return Error{"Video clip " + name + ": " + AvErrorText(rc)};
  return d;
}

Result<std::optional<double>> VideoDecoder::Next() {
  State& s = *state_;
  for (;;) {
    const int got = avcodec_receive_frame(s.codec, s.frame);
    if (got == 0) {
      // A frame of another size than the clip declared is refused (the buffers are sized once).
      if (s.frame->width != clip_->width() || s.frame->height != clip_->height())
        return Error{"Video clip " + clip_->name() + ": a frame changes size"};
      const std::int64_t pts = s.frame->best_effort_timestamp != AV_NOPTS_VALUE ? s.frame->best_effort_timestamp : 0;
      return std::optional<double>(static_cast<double>(pts) * s.secondsPerTick);
    }
    if (got == AVERROR_EOF) return std::optional<double>();
    if (got != AVERROR(EAGAIN)) return Error{"Video clip " + clip_->name() + ": " + AvErrorText(got)};
    if (s.drained) return std::optional<double>();
    const bool more = s.nextPacket < s.packets.size();
    const int sent = avcodec_send_packet(s.codec, more ? s.packets[s.nextPacket++] : nullptr);
    if (!more) s.drained = true;
    if (sent < 0 && sent != AVERROR_EOF) return Error{"Video clip " + clip_->name() + ": " + AvErrorText(sent)};
  }
}

void VideoDecoder::Convert(std::uint8_t* rgba, int pitch) {
  State& s = *state_;
  const int w = clip_->width(), h = clip_->height();
  s.scaler = sws_getCachedContext(s.scaler, w, h, static_cast<AVPixelFormat>(s.frame->format), w, h, AV_PIX_FMT_RGBA,
                                  SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (s.scaler == nullptr) return;
  constexpr int kAlign = 64;
  const int rowBytes = w * 4;
  const int paddedPitch = (rowBytes + kAlign - 1) / kAlign * kAlign;
  // One spare row and the alignment's slack: sized once, as every frame has the clip's size.
  const std::size_t bytes = static_cast<std::size_t>(paddedPitch) * static_cast<std::size_t>(h + 1) + kAlign;
  if (s.converted.size() < bytes) s.converted.assign(bytes, 0);
  std::uint8_t* base = s.converted.data();
  base += (kAlign - reinterpret_cast<std::uintptr_t>(base) % kAlign) % kAlign;
  std::uint8_t* planes[4] = {base, nullptr, nullptr, nullptr};
  int pitches[4] = {paddedPitch, 0, 0, 0};
  sws_scale(s.scaler, s.frame->data, s.frame->linesize, 0, h, planes, pitches);
  for (int y = 0; y < h; ++y) {
    std::memcpy(rgba + static_cast<std::ptrdiff_t>(y) * pitch, base + static_cast<std::ptrdiff_t>(y) * paddedPitch,
                static_cast<std::size_t>(rowBytes));
  }
}

Result<void> VideoDecoder::Rewind() {
  State& s = *state_;
  s.nextPacket = 0;
  avcodec_flush_buffers(s.codec);
  s.drained = false;
  return {};
}

}  // namespace engine
