#pragma once
// Our mixer: sums every playing voice into the device's buffer on the audio thread and limits the
// sum on its master bus. Voices change under one short lock; mixing allocates nothing.
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/audio/PeakLimiter.h"

namespace engine {

class AudioDevice;
class Voice;

class AudioMixer {
 public:
  AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  /// Writes `frames` interleaved stereo frames of every playing voice into `out` (overwritten;
  /// the sum passes the master bus's limiter, so no sample exceeds -1 dBFS) and advances them. `stampTicks` is the device clock at this call.
  /// Called by the device on its thread.
  void Mix(float* out, int frames, uint64_t stampTicks);

  /// Sets the device whose clock stamps the mixes (null: none); called by devices when they open
  /// and close. Positions stop extrapolating when the clock changes.
  void SetClock(const AudioDevice* device);
  /// Stops every voice (a fresh game starts silent).
  void StopAll();
  /// Voices registered now.
  int voiceCount() const;

 private:
  friend class Voice;
  void Register(Voice* voice);
  void Unregister(Voice* voice);
  /// Frames of the device clock since `stampTicks`, as a real number (0 without a clock).
  double FramesSinceLocked(uint64_t stampTicks) const;
  void MixVoiceLocked(Voice& voice, float* out, int frames, uint64_t stampTicks);

  mutable std::mutex lock_;
  std::vector<Voice*> voices_;
  const AudioDevice* clock_ = nullptr;
  double framesPerTick_ = 0;
  PeakLimiter limiter_;  // touched only by Mix, on the thread that mixes
};

}  // namespace engine
