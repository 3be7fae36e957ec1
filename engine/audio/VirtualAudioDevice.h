#pragma once
// The headless output: consumes exactly the sample frames of the time the virtual clock advances,
// on the calling thread, so a headless run hears (and clocks) the same frames every time.
#include <array>
#include <atomic>
#include <cstdint>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioFormat.h"

namespace engine {

class AudioMixer;

class VirtualAudioDevice final : public AudioDevice {
 public:
  /// Becomes `mixer`'s clock; `mixer` must outlive the device.
  explicit VirtualAudioDevice(AudioMixer& mixer);
  /// Stops being the mixer's clock.
  ~VirtualAudioDevice() override;
  VirtualAudioDevice(const VirtualAudioDevice&) = delete;
  VirtualAudioDevice& operator=(const VirtualAudioDevice&) = delete;

  /// Mixes `seconds` × kMixRate frames (fractions of a frame carry over to the next call).
  void Advance(double seconds);
  /// Mixes exactly `frames` frames.
  void AdvanceFrames(int64_t frames);
  /// Frames consumed since the device was made.
  int64_t framesConsumed() const { return consumed_.load(); }

  /// The clock is the count of frames consumed.
  uint64_t NowTicks() const override { return static_cast<uint64_t>(consumed_.load()); }
  uint64_t TicksPerSecond() const override { return kMixRate; }

 private:
  static constexpr int kChunkFrames = 1024;
  AudioMixer& mixer_;
  std::atomic<int64_t> consumed_{0};
  double pendingFrames_ = 0;
  std::array<float, kChunkFrames * kMixChannels> buffer_{};
};

}  // namespace engine
