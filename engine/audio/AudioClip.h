#pragma once
// Decoded sound: interleaved float stereo at the mixer's rate, shared by every source that plays it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip {
 public:
  /// Decodes an OGG Vorbis file; empty (and a log line) when it cannot be read or decoded.
  static std::shared_ptr<const AudioClip> LoadFile(const std::string& path);
  /// Decodes OGG Vorbis bytes held in memory (an entry of a bundle); the bytes are not kept.
  static std::shared_ptr<const AudioClip> LoadMemory(std::span<const std::byte> bytes, std::string name);
  /// Builds a clip from interleaved PCM of 1 or 2 channels at any rate (converted and resampled).
  static std::shared_ptr<const AudioClip> FromSamples(std::span<const float> interleaved, int channels,
                                                      int sampleRate, std::string name);

  /// The name given at load (file path, bundle entry or caller's name).
  const std::string& name() const { return name_; }
  /// Length in sample frames at kMixRate.
  int64_t samples() const { return frames_; }
  /// Length in seconds: samples() / kMixRate.
  double length() const;
  /// Interleaved stereo frames, samples() × 2 floats; lives as long as the clip.
  const float* data() const { return pcm_.data(); }

  AudioClip(std::vector<float> stereo, std::string name);

 private:
  std::vector<float> pcm_;
  int64_t frames_ = 0;
  std::string name_;
};

/// Loads the built-in clip at a resource path without extension ("Sounds/popIn"); empty when missing.
/// A clip prefetched with PrefetchClip is had from its decode (waiting for it if it still runs).
std::shared_ptr<const AudioClip> LoadClip(std::string_view resourcePath);
/// Starts decoding the built-in clip at `resourcePath` off the main thread, for a later LoadClip
/// (engine/audio/ClipPrefetch.h); returns its key, empty (and a log line) when there is no such clip.
std::string PrefetchClip(std::string_view resourcePath);

}  // namespace engine
