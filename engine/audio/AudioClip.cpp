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
#include "engine/audio/ClipPrefetch.h"
#include "engine/core/FrameTrace.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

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

// Brings PCM to the mixer's format as it arrives, block by block: the first two channels (the front
// pair in Vorbis order; mono goes to both), then linear interpolation from the input rate to
// kMixRate, the output length scaled by the rate ratio and rounded. Of the input only the frames
// interpolation still needs are kept, so a decode holds the sound once, at the mixer's format.
class StereoWriter {
 public:
  StereoWriter(int rate, int64_t expectedFrames) : rate_(rate), step_(static_cast<double>(rate) / kMixRate) {
    if (expectedFrames > 0)
      out_.reserve(static_cast<size_t>(std::llround(static_cast<double>(expectedFrames) * kMixRate / rate)) *
                   kMixChannels);
  }

  /// `frames` frames of `channels` planes (vorbisfile's layout).
  void AppendPlanar(float* const* planes, int channels, long frames) {
    for (long i = 0; i < frames; ++i) Push(planes[0][i], channels > 1 ? planes[1][i] : planes[0][i]);
    Convert();
  }
  /// `frames` interleaved frames of `channels` samples each.
  void AppendInterleaved(const float* samples, int channels, size_t frames) {
    for (size_t i = 0; i < frames; ++i) {
      const float* frame = samples + i * static_cast<size_t>(channels);
      Push(frame[0], channels > 1 ? frame[1] : frame[0]);
    }
    Convert();
  }

  /// The whole sound at kMixRate, interleaved stereo.
  std::vector<float> Finish() {
    if (rate_ != kMixRate && received_ > 0) {
      const auto outFrames =
          static_cast<int64_t>(std::llround(static_cast<double>(received_) * kMixRate / rate_));
      out_.reserve(static_cast<size_t>(outFrames) * kMixChannels);
      // The last outputs interpolate towards the final frame, held.
      while (written_ < outFrames) Write(std::min(static_cast<int64_t>(At(written_)), received_ - 1), received_ - 1);
      out_.resize(static_cast<size_t>(outFrames) * kMixChannels);  // a rate above twice the mixer's can run ahead
    }
    return std::move(out_);
  }

 private:
  double At(int64_t outFrame) const { return static_cast<double>(outFrame) * step_; }

  void Push(float left, float right) {
    if (rate_ == kMixRate) {
      out_.push_back(left);
      out_.push_back(right);
    } else {
      in_.push_back(left);
      in_.push_back(right);
    }
    ++received_;
  }

  // Writes every output frame whose two input frames have both arrived, then drops the input
  // frames no later output reads.
  void Convert() {
    if (rate_ == kMixRate) return;
    for (;;) {
      const auto i = static_cast<int64_t>(At(written_));
      if (i + 1 >= received_) break;
      Write(i, i + 1);
    }
    const int64_t keepFrom = std::min(static_cast<int64_t>(At(written_)), received_);
    if (keepFrom > inBase_) {
      in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>((keepFrom - inBase_) * kMixChannels));
      inBase_ = keepFrom;
    }
  }

  void Write(int64_t i, int64_t next) {
    const auto frac = static_cast<float>(At(written_) - static_cast<double>(i));
    for (int c = 0; c < kMixChannels; ++c) {
      const float a = in_[static_cast<size_t>((i - inBase_) * kMixChannels + c)];
      const float b = in_[static_cast<size_t>((next - inBase_) * kMixChannels + c)];
      out_.push_back(a + (b - a) * frac);
    }
    ++written_;
  }

  int rate_;
  double step_;
  std::vector<float> out_;
  std::vector<float> in_;  // stereo input frames from inBase_ on (resampling only)
  int64_t inBase_ = 0;
  int64_t received_ = 0;
  int64_t written_ = 0;
};

// Decodes an opened stream to the end. Chained streams must keep one rate and channel count.
std::shared_ptr<const AudioClip> DecodeAll(OggVorbis_File& file, std::string name) {
  const vorbis_info* info = ov_info(&file, -1);
  if (info == nullptr || info->channels < 1 || info->rate <= 0) {
    Log::Error("Audio clip has no usable stream: " + name);
    return nullptr;
  }
  const int channels = info->channels;
  const long rate = info->rate;
  StereoWriter writer(static_cast<int>(rate), ov_pcm_total(&file, -1));
  for (;;) {
    float** planes = nullptr;
    int link = 0;
    const long frames = ov_read_float(&file, &planes, 4096, &link);
    if (frames == 0) break;
    if (frames == OV_HOLE) continue;  // a gap in the data: decoding goes on after it
    if (frames < 0) {
      Log::Error("Audio clip is corrupt: " + name);
      return nullptr;
    }
    const vorbis_info* linkInfo = ov_info(&file, link);
    if (linkInfo == nullptr || linkInfo->channels != channels || linkInfo->rate != rate) {
      Log::Error("Audio clip changes format between chained streams: " + name);
      return nullptr;
    }
    writer.AppendPlanar(planes, channels, frames);
  }
  return std::make_shared<const AudioClip>(writer.Finish(), std::move(name));
}

std::shared_ptr<const AudioClip> Decode(OggVorbis_File& file, int openResult, std::string name) {
  if (openResult != 0) {
    Log::Error("Audio clip is not OGG Vorbis: " + name);
    return nullptr;
  }
  std::shared_ptr<const AudioClip> clip = DecodeAll(file, std::move(name));
  ov_clear(&file);
  return clip;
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
  const size_t frames = interleaved.size() / static_cast<size_t>(channels);
  StereoWriter writer(sampleRate, static_cast<int64_t>(frames));
  // In blocks, as a decode delivers them.
  constexpr size_t kBlock = 4096;
  for (size_t at = 0; at < frames; at += kBlock)
    writer.AppendInterleaved(interleaved.data() + at * static_cast<size_t>(channels), channels,
                             std::min(kBlock, frames - at));
  return std::make_shared<const AudioClip>(writer.Finish(), std::move(name));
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
  const TraceSpan span("audio-decode", name);
  MemoryStream stream{bytes, 0};
  const ov_callbacks callbacks{MemoryRead, MemorySeek, nullptr, MemoryTell};
  OggVorbis_File file;
  const int opened = ov_open_callbacks(&stream, &file, nullptr, 0, callbacks);
  return Decode(file, opened, std::move(name));
}

namespace {
constexpr std::array<std::string_view, 1> kOgg = {".ogg"};
}  // namespace

std::shared_ptr<const AudioClip> LoadClip(std::string_view resourcePath) {
  const auto path = Resources::FullPath(resourcePath, kOgg);
  if (!path) {
    Log::Error("Audio clip not found: " + std::string(resourcePath));
    return nullptr;
  }
  if (const std::string key = ClipPrefetch::KeyOf(*path); ClipPrefetch::Has(key)) return ClipPrefetch::Get(key);
  return AudioClip::LoadFile(path->string());
}

std::string PrefetchClip(std::string_view resourcePath) {
  const auto path = Resources::FullPath(resourcePath, kOgg);
  if (!path) {
    Log::Error("Audio clip not found: " + std::string(resourcePath));
    return {};
  }
  std::string key = ClipPrefetch::KeyOf(*path);
  if (key.empty() || ClipPrefetch::Has(key)) return key;
  std::ifstream in(*path, std::ios::binary);
  if (!in.is_open()) {
    Log::Error("Audio clip cannot be read: " + path->string());
    return {};
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ClipPrefetch::Start(key, std::move(bytes), path->string());
  return key;
}

}  // namespace engine
