#include "engine/audio/AudioClip.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/platform/Resources.h"
#include "engine/audio/AudioFormat.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Interleaved PCM of a decoded stream before it is brought to the mixer's format.
struct RawPcm {
  std::vector<float> samples;
  int channels = 0;
  int rate = 0;
};

// Read cursor over bytes held in memory, for vorbisfile's callbacks.
struct MemoryStream {
  std::span<const std::byte> bytes;
  size_t offset = 0;
};

size_t MemoryRead(void* out, size_t size, size_t count, void* source) {
  auto* stream = static_cast<MemoryStream*>(source);
  if (size == 0) return 0;
  const size_t left = stream->bytes.size() - stream->offset;
  const size_t items = std::min(count, left / size);
  if (items == 0) return 0;
  std::memcpy(out, stream->bytes.data() + stream->offset, items * size);
  stream->offset += items * size;
  return items;
}

int MemorySeek(void* source, ogg_int64_t offset, int whence) {
  auto* stream = static_cast<MemoryStream*>(source);
  const auto size = static_cast<ogg_int64_t>(stream->bytes.size());
  ogg_int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(stream->offset);
  if (whence == SEEK_END) base = size;
  const ogg_int64_t target = base + offset;
  if (target < 0 || target > size) return -1;
  stream->offset = static_cast<size_t>(target);
  return 0;
}

long MemoryTell(void* source) { return static_cast<long>(static_cast<MemoryStream*>(source)->offset); }

// Decodes an opened stream to the end. Chained streams must keep one rate and channel count.
bool DecodeAll(OggVorbis_File& file, const std::string& name, RawPcm& out) {
  const vorbis_info* info = ov_info(&file, -1);
  if (info == nullptr || info->channels < 1 || info->rate <= 0) {
    Log::Error("Audio clip has no usable stream: " + name);
    return false;
  }
  out.channels = info->channels;
  out.rate = static_cast<int>(info->rate);
  const ogg_int64_t total = ov_pcm_total(&file, -1);
  if (total > 0) out.samples.reserve(static_cast<size_t>(total) * static_cast<size_t>(out.channels));
  for (;;) {
    float** channels = nullptr;
    int link = 0;
    const long frames = ov_read_float(&file, &channels, 4096, &link);
    if (frames == 0) return true;
    if (frames == OV_HOLE) continue;  // a gap in the data: decoding goes on after it
    if (frames < 0) {
      Log::Error("Audio clip is corrupt: " + name);
      return false;
    }
    const vorbis_info* linkInfo = ov_info(&file, link);
    if (linkInfo == nullptr || linkInfo->channels != out.channels || linkInfo->rate != info->rate) {
      Log::Error("Audio clip changes format between chained streams: " + name);
      return false;
    }
    for (long i = 0; i < frames; ++i) {
      for (int c = 0; c < out.channels; ++c) out.samples.push_back(channels[c][i]);
    }
  }
}

std::shared_ptr<const AudioClip> Decode(OggVorbis_File& file, int openResult, std::string name) {
  if (openResult != 0) {
    Log::Error("Audio clip is not OGG Vorbis: " + name);
    return nullptr;
  }
  RawPcm pcm;
  const bool decoded = DecodeAll(file, name, pcm);
  ov_clear(&file);
  if (!decoded) return nullptr;
  return AudioClip::FromSamples(pcm.samples, pcm.channels, pcm.rate, std::move(name));
}

// Takes the first two channels of the input (the front pair in Vorbis order); mono goes to both.
std::vector<float> ToStereo(std::span<const float> in, int channels) {
  const size_t frames = in.size() / static_cast<size_t>(channels);
  std::vector<float> out(frames * kMixChannels);
  for (size_t i = 0; i < frames; ++i) {
    const float* frame = in.data() + i * static_cast<size_t>(channels);
    out[2 * i] = frame[0];
    out[2 * i + 1] = channels > 1 ? frame[1] : frame[0];
  }
  return out;
}

// Linear interpolation from `rate` to kMixRate; the length scales by the rate ratio, rounded.
std::vector<float> Resample(const std::vector<float>& stereo, int rate) {
  const int64_t inFrames = static_cast<int64_t>(stereo.size() / kMixChannels);
  if (rate == kMixRate || inFrames == 0) return stereo;
  const auto outFrames = static_cast<int64_t>(std::llround(static_cast<double>(inFrames) * kMixRate / rate));
  std::vector<float> out(static_cast<size_t>(outFrames) * kMixChannels);
  const double step = static_cast<double>(rate) / kMixRate;
  for (int64_t j = 0; j < outFrames; ++j) {
    const double at = static_cast<double>(j) * step;
    const auto i = std::min(static_cast<int64_t>(at), inFrames - 1);
    const int64_t next = std::min(i + 1, inFrames - 1);
    const auto frac = static_cast<float>(at - static_cast<double>(i));
    for (int c = 0; c < kMixChannels; ++c) {
      const float a = stereo[static_cast<size_t>(i * kMixChannels + c)];
      const float b = stereo[static_cast<size_t>(next * kMixChannels + c)];
      out[static_cast<size_t>(j * kMixChannels + c)] = a + (b - a) * frac;
    }
  }
  return out;
}

}  // namespace

AudioClip::AudioClip(std::vector<float> stereo, std::string name)
    : pcm_(std::move(stereo)), frames_(static_cast<int64_t>(pcm_.size() / kMixChannels)), name_(std::move(name)) {}

double AudioClip::length() const { return static_cast<double>(frames_) / kMixRate; }

std::shared_ptr<const AudioClip> AudioClip::FromSamples(std::span<const float> interleaved, int channels,
                                                        int sampleRate, std::string name) {
  if (channels < 1 || sampleRate <= 0) {
    Log::Error("Audio clip has an invalid format: " + name);
    return nullptr;
  }
  return std::make_shared<const AudioClip>(Resample(ToStereo(interleaved, channels), sampleRate), std::move(name));
}

std::shared_ptr<const AudioClip> AudioClip::LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    Log::Error("Audio clip cannot be read: " + path);
    return nullptr;
  }
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return LoadMemory(std::as_bytes(std::span(bytes)), path);
}

std::shared_ptr<const AudioClip> AudioClip::LoadMemory(std::span<const std::byte> bytes, std::string name) {
  MemoryStream stream{bytes, 0};
  const ov_callbacks callbacks{MemoryRead, MemorySeek, nullptr, MemoryTell};
  OggVorbis_File file;
  const int opened = ov_open_callbacks(&stream, &file, nullptr, 0, callbacks);
  return Decode(file, opened, std::move(name));
}

std::shared_ptr<const AudioClip> LoadClip(std::string_view resourcePath) {
  static constexpr std::array<std::string_view, 1> kOgg = {".ogg"};
  const auto path = Resources::FullPath(resourcePath, kOgg);
  if (!path) {
    Log::Error("Audio clip not found: " + std::string(resourcePath));
    return nullptr;
  }
  return AudioClip::LoadFile(path->string());
}

}  // namespace engine
