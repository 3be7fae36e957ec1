/*
 * Renders a clip frame by frame on a Cairo surface, converts each picture to YUV, compresses it as
 * VP8 and muxes the packets into a WebM held in memory. EncodeWebm builds the chain in a Session:
 * output buffer, muxer, encoder, stream and header, then the picture and its converter. Each frame
 * then goes through Drain, which moves finished packets from the encoder to the muxer. After the
 * last frame the encoder is emptied, the trailer written and the I/O buffer flushed before the
 * bytes are handed over. An error at any step returns early, and the Session's destructor releases
 * what exists so far.
 */
#include "tools/video/WebmEncoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace tools::video {
namespace {

std::string AvText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// The muxer writes (and seeks back to patch sizes) into this growing buffer.
struct MemoryOut {
  std::vector<std::uint8_t> bytes;
  // Where the next Write lands; it is below bytes.size() after a seek back.
  std::int64_t position = 0;

  static int Write(void* self, std::uint8_t* data, int size) {
    auto& out = *static_cast<MemoryOut*>(self);
    // Grows only when the write passes the end: with 12 bytes held and position 10, 4 more bytes
    // overwrite 2 and append 2.
    const auto end = static_cast<std::size_t>(out.position) + static_cast<std::size_t>(size);
    if (out.bytes.size() < end) out.bytes.resize(end);
    std::memcpy(out.bytes.data() + out.position, data, static_cast<std::size_t>(size));
    out.position += size;
    return size;
  }
  static std::int64_t Seek(void* self, std::int64_t offset, int whence) {
    auto& out = *static_cast<MemoryOut*>(self);
    const auto total = static_cast<std::int64_t>(out.bytes.size());
    // A size query, which must leave the position alone.
    if ((whence & AVSEEK_SIZE) != 0) return total;
    std::int64_t target = 0;
    // AVSEEK_FORCE is a flag that may be mixed into whence, so it is masked off before comparing.
    switch (whence & ~AVSEEK_FORCE) {
      case SEEK_SET: target = offset; break;
      case SEEK_CUR: target = out.position + offset; break;
      case SEEK_END: target = total + offset; break;
      default: return AVERROR(EINVAL);
    }
    // A target past the end is accepted; the next Write fills the gap with zeros.
    if (target < 0) return AVERROR(EINVAL);
    out.position = target;
    return target;
  }
};

// Everything the encode holds, freed in one place.
struct Session {
  // The I/O context keeps this member's address, so a Session must stay where it was built.
  MemoryOut out;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scaler = nullptr;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;

  // Users go before what they use: the Cairo context before its surface, the muxer before the I/O
  // context its pb points to.
  ~Session() {
    if (cr != nullptr) cairo_destroy(cr);
    if (surface != nullptr) cairo_surface_destroy(surface);
    sws_freeContext(scaler);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    if (format != nullptr) avformat_free_context(format);
    if (io != nullptr) {
      // Freed through the context because libavformat may have replaced the buffer first given to
      // it; avio_context_free leaves the buffer alone.
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  }
};

engine::Error Fail(const std::string& what, int code) { return engine::Error{"WebM encode: " + what + " (" + AvText(code) + ")"}; }

// Sends `frame` (null: the end) and writes every packet the encoder gives back.
engine::Result<void> Drain(Session& s, AVFrame* frame) {
  if (int rc = avcodec_send_frame(s.codec, frame); rc < 0) return Fail("send frame", rc);
  for (;;) {
    const int rc = avcodec_receive_packet(s.codec, s.packet);
    // EAGAIN means the encoder wants another frame; EOF follows the null frame once everything is
    // out. Both end the drain normally.
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return {};
    if (rc < 0) return Fail("receive packet", rc);
    // From frame ticks to the stream's units: at 30 frames a second and a 1/1000 time base, frame
    // 30 becomes 1000.
    av_packet_rescale_ts(s.packet, s.codec->time_base, s.format->streams[0]->time_base);
    s.packet->stream_index = 0;
    // Takes over the packet's data and leaves the packet blank, ready for the next turn.
    if (int w = av_interleaved_write_frame(s.format, s.packet); w < 0) return Fail("write packet", w);
  }
}

}  // namespace

engine::Result<std::vector<std::uint8_t>> EncodeWebm(const WebmSettings& settings, int frames, const FrameDrawer& draw) {
  if (settings.width <= 0 || settings.height <= 0) return engine::Error{"WebM encode: no frame size"};
  if (frames <= 0 || settings.framesPerSecond <= 0) return engine::Error{"WebM encode: no frames"};
  // The level is shared by the whole process; a quieter one already set is kept.
  if (av_log_get_level() > AV_LOG_ERROR) av_log_set_level(AV_LOG_ERROR);  // not the encoder's banner
  Session s;
  constexpr int kIoBytes = 64 * 1024;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBytes));
  if (buffer == nullptr) return engine::Error{"WebM encode: out of memory"};
  s.io = avio_alloc_context(buffer, kIoBytes, 1, &s.out, nullptr, &MemoryOut::Write, &MemoryOut::Seek);
  if (s.io == nullptr) {
    // No context owns the buffer yet, so the Session cannot free it.
    av_free(buffer);
    return engine::Error{"WebM encode: out of memory"};
  }
  if (int rc = avformat_alloc_output_context2(&s.format, nullptr, "webm", nullptr); rc < 0) return Fail("muxer", rc);
  s.format->pb = s.io;
  s.format->flags |= AVFMT_FLAG_BITEXACT | AVFMT_FLAG_CUSTOM_IO;

  const AVCodec* vp8 = avcodec_find_encoder(AV_CODEC_ID_VP8);
  if (vp8 == nullptr) return engine::Error{"WebM encode: no VP8 encoder"};
  s.codec = avcodec_alloc_context3(vp8);
  if (s.codec == nullptr) return engine::Error{"WebM encode: out of memory"};
  s.codec->width = settings.width;
  s.codec->height = settings.height;
  s.codec->pix_fmt = AV_PIX_FMT_YUV420P;
  // One tick a frame, which lets the frame index serve as its timestamp.
  s.codec->time_base = AVRational{1, settings.framesPerSecond};
  s.codec->framerate = AVRational{settings.framesPerSecond, 1};
  s.codec->bit_rate = settings.bitRate;
  // At most two seconds between key frames: 60 frames at 30 a second.
  s.codec->gop_size = settings.framesPerSecond * 2;
  s.codec->thread_count = 1;
  s.codec->flags |= AV_CODEC_FLAG_BITEXACT;
  if (s.format->oformat->flags & AVFMT_GLOBALHEADER) s.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // Encoder options take effect only if set before avcodec_open2.
  av_opt_set(s.codec->priv_data, "deadline", "good", 0);
  av_opt_set_int(s.codec->priv_data, "cpu-used", 4, 0);
  av_opt_set_int(s.codec->priv_data, "auto-alt-ref", 0, 0);
  av_opt_set_int(s.codec->priv_data, "lag-in-frames", 0, 0);
  if (int rc = avcodec_open2(s.codec, vp8, nullptr); rc < 0) return Fail("open VP8", rc);

  AVStream* stream = avformat_new_stream(s.format, nullptr);
  if (stream == nullptr) return engine::Error{"WebM encode: out of memory"};
  // Only a request: the muxer may choose another when the header is written, so Drain reads the
  // stream's value each time.
  stream->time_base = AVRational{1, 1000};
  stream->avg_frame_rate = s.codec->framerate;
  if (int rc = avcodec_parameters_from_context(stream->codecpar, s.codec); rc < 0) return Fail("stream", rc);
  if (int rc = avformat_write_header(s.format, nullptr); rc < 0) return Fail("header", rc);

  s.frame = av_frame_alloc();
  s.packet = av_packet_alloc();
  if (s.frame == nullptr || s.packet == nullptr) return engine::Error{"WebM encode: out of memory"};
  s.frame->format = AV_PIX_FMT_YUV420P;
  s.frame->width = settings.width;
  s.frame->height = settings.height;
  if (int rc = av_frame_get_buffer(s.frame, 0); rc < 0) return Fail("frame", rc);
  s.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, settings.width, settings.height);
  s.cr = cairo_create(s.surface);
  // Cairo's ARGB32 is one native-endian word a pixel: B, G, R, A in memory on little-endian machines.
  s.scaler = sws_getContext(settings.width, settings.height, AV_PIX_FMT_BGRA, settings.width, settings.height,
                            AV_PIX_FMT_YUV420P, SWS_BILINEAR | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr,
                            nullptr);
  if (s.scaler == nullptr) return engine::Error{"WebM encode: no colour converter"};

  for (int i = 0; i < frames; ++i) {
    cairo_save(s.cr);
    // SOURCE replaces pixels instead of blending, so nothing of the previous frame remains.
    cairo_set_operator(s.cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(s.cr, 0, 0, 0, 1);
    cairo_paint(s.cr);
    cairo_restore(s.cr);
    // Keeps the drawer's transforms, clips and colours from leaking into the next frame.
    cairo_save(s.cr);
    draw(s.cr, i);
    cairo_restore(s.cr);
    // Cairo must finish pending drawing before its pixels are read directly.
    cairo_surface_flush(s.surface);
    // The encoder may still hold the last picture's buffers; this gives the frame its own copy if
    // so.
    if (int rc = av_frame_make_writable(s.frame); rc < 0) return Fail("frame", rc);
    const std::uint8_t* source[4] = {cairo_image_surface_get_data(s.surface), nullptr, nullptr, nullptr};
    const int pitches[4] = {cairo_image_surface_get_stride(s.surface), 0, 0, 0};
    sws_scale(s.scaler, source, pitches, 0, settings.height, s.frame->data, s.frame->linesize);
    s.frame->pts = i;
    if (auto sent = Drain(s, s.frame); !sent) return sent.error();
  }
  // The null frame makes the encoder release any packets it still holds, which must precede the
  // trailer.
  if (auto sent = Drain(s, nullptr); !sent) return sent.error();
  if (int rc = av_write_trailer(s.format); rc < 0) return Fail("trailer", rc);
  // Pushes what is left in the 64 KiB I/O buffer through Write; without it the result could lack
  // its tail.
  avio_flush(s.io);
  return std::move(s.out.bytes);
}

}  // namespace tools::video
