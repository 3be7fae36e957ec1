#include "engine/video/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "engine/video/MemoryDemuxer.h"
#include "engine/video/VideoClip.h"

namespace engine {

struct VideoDecoder::State {
  std::unique_ptr<MemoryDemuxer> demuxer;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  SwsContext* scaler = nullptr;
  bool drained = false;  // the demuxer is at its end and the decoder has been told

  ~State() {
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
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
  s.demuxer = std::move(demuxer.value());
  const AVCodec* vp8 = avcodec_find_decoder(AV_CODEC_ID_VP8);
  if (vp8 == nullptr) return Error{"Video clip " + name + ": no VP8 decoder"};
  s.codec = avcodec_alloc_context3(vp8);
  s.packet = av_packet_alloc();
  s.frame = av_frame_alloc();
  if (s.codec == nullptr || s.packet == nullptr || s.frame == nullptr) return Error{"out of memory"};
  if (avcodec_parameters_to_context(s.codec, &s.demuxer->parameters()) < 0)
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
      return std::optional<double>(static_cast<double>(pts) * s.demuxer->secondsPerTick());
    }
    if (got == AVERROR_EOF) return std::optional<double>();
    if (got != AVERROR(EAGAIN)) return Error{"Video clip " + clip_->name() + ": " + AvErrorText(got)};
    if (s.drained) return std::optional<double>();
    auto more = s.demuxer->Read(s.packet);
    if (!more) return Error{"Video clip " + clip_->name() + ": " + more.error().message};
    const int sent = avcodec_send_packet(s.codec, more.value() ? s.packet : nullptr);
    if (!more.value()) s.drained = true;
    if (sent < 0 && sent != AVERROR_EOF) return Error{"Video clip " + clip_->name() + ": " + AvErrorText(sent)};
  }
}

void VideoDecoder::Convert(std::uint8_t* rgba, int pitch) {
  State& s = *state_;
  const int w = clip_->width(), h = clip_->height();
  s.scaler = sws_getCachedContext(s.scaler, w, h, static_cast<AVPixelFormat>(s.frame->format), w, h, AV_PIX_FMT_RGBA,
                                  SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (s.scaler == nullptr) return;
  std::uint8_t* planes[4] = {rgba, nullptr, nullptr, nullptr};
  int pitches[4] = {pitch, 0, 0, 0};
  sws_scale(s.scaler, s.frame->data, s.frame->linesize, 0, h, planes, pitches);
}

Result<void> VideoDecoder::Rewind() {
  State& s = *state_;
  if (auto back = s.demuxer->Rewind(); !back) return Error{"Video clip " + clip_->name() + ": " + back.error().message};
  avcodec_flush_buffers(s.codec);
  s.drained = false;
  return {};
}

}  // namespace engine
