#include "engine/audio/VirtualAudioDevice.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioMixer.h"

namespace engine {

VirtualAudioDevice::VirtualAudioDevice(AudioMixer& mixer) : mixer_(mixer) { mixer_.SetClock(this); }

VirtualAudioDevice::~VirtualAudioDevice() { mixer_.SetClock(nullptr); }

void VirtualAudioDevice::Advance(double seconds) {
  if (!(seconds > 0)) return;
  pendingFrames_ += seconds * kMixRate;
  // A step such as 1/60 s is 800 frames up to rounding: that rounding must not lose a frame.
  const auto whole = static_cast<int64_t>(std::floor(pendingFrames_ + 1e-6));
  pendingFrames_ -= static_cast<double>(whole);
  AdvanceFrames(whole);
}

void VirtualAudioDevice::AdvanceFrames(int64_t frames) {
  while (frames > 0) {
    const int chunk = static_cast<int>(std::min<int64_t>(frames, kChunkFrames));
    mixer_.Mix(buffer_.data(), chunk, static_cast<uint64_t>(consumed_.load()));
    consumed_ += chunk;
    frames -= chunk;
  }
}

}  // namespace engine
