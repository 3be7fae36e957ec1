/*
 * Feeds PCM through libvorbis and collects the resulting Ogg pages in a string. Samples become
 * blocks, blocks become packets, and packets fill pages that AppendPage copies out. The three
 * header packets come first, and a zero-length write ends the stream and drains the encoder.
 * WriteOgg takes an empty result as a failed encode and otherwise saves it with WriteFile.
 */
#include "tools/common/OggWriter.h"

#include "tools/common/Files.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace tools {
namespace {

void AppendPage(std::string& out, const ogg_page& page) {
  out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
  out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}

}  // namespace

std::string EncodeOgg(std::span<const float> samples, const OggSettings& settings) {
  const int channels = settings.channels;
  // Stereo needs an even number of samples, so that the last frame has both channels.
  if (channels < 1 || channels > 2 || samples.size() % static_cast<size_t>(channels) != 0) return {};

  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, channels, settings.sampleRate, settings.quality) != 0) {
    vorbis_info_clear(&info);
    return {};
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_comment_add_tag(&comment, "ENCODER", "vantu content pipeline");
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, settings.serial);

  std::string out;
  ogg_packet header, headerComment, headerCode;
  vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &headerComment);
  ogg_stream_packetin(&stream, &headerCode);
  // Flushing forces the headers out now, so audio starts on a fresh page, as Ogg Vorbis requires.
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);

  const size_t frames = samples.size() / static_cast<size_t>(channels);
  constexpr size_t kChunk = 4096;
  size_t done = 0;
  bool finished = false;
  while (!finished) {
    const size_t count = std::min(kChunk, frames - done);
    // 5000 frames go in as 4096, 904 and then 0; the zero makes the encoder release what it still
    // holds.
    if (count == 0) {
      vorbis_analysis_wrote(&dsp, 0);  // end of stream
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
      for (size_t i = 0; i < count; ++i)
        for (int c = 0; c < channels; ++c)
          buffer[c][i] = samples[(done + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
      vorbis_analysis_wrote(&dsp, static_cast<int>(count));
      done += count;
    }
    // One write may yield no block or several, since the encoder gathers samples until a block is
    // full.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          AppendPage(out, page);
          if (ogg_page_eos(&page) != 0) finished = true;
        }
      }
    }
    // Ends the loop even if no end-of-stream page came out; the flush below writes what is left.
    if (count == 0) finished = true;
  }
  while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);

  // Cleared in reverse order of setup, because the block refers to the dsp state and that refers
  // to info.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

std::string WriteOgg(const std::filesystem::path& path, std::span<const float> samples, const OggSettings& settings) {
  const std::string bytes = EncodeOgg(samples, settings);
  if (bytes.empty()) return "cannot encode " + path.string();
  return WriteFile(path, bytes);
}

}  // namespace tools
