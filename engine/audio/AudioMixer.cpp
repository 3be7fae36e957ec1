/*
 * Sums the playing voices into the device's buffer and keeps the figures from which their
 * positions are worked out between mixes. Mix clears the buffer, adds each voice under lock_, then
 * limits the sum. A mixed voice records the tick, start frame and span of its block, and
 * FramesSinceLocked turns the ticks elapsed since such a stamp into frames. Methods ending in
 * Locked expect the caller to hold lock_.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioFormat.h"
#include "engine/audio/Voice.h"

namespace engine {
namespace {

void AddScaled(float* out, const float* in, int64_t frames, float gain) {
  const int64_t count = frames * kMixChannels;
  for (int64_t i = 0; i < count; ++i) out[i] += in[i] * gain;
}

}  // namespace

AudioMixer::AudioMixer() { voices_.reserve(64); }

void AudioMixer::Mix(float* out, int frames, uint64_t stampTicks) {
  std::fill(out, out + static_cast<ptrdiff_t>(frames) * kMixChannels, 0.0f);
  {
    std::lock_guard guard(lock_);
    for (Voice* voice : voices_) MixVoiceLocked(*voice, out, frames, stampTicks);
  }
  limiter_.Process(out, frames);
}

void AudioMixer::MixVoiceLocked(Voice& voice, float* out, int frames, uint64_t stampTicks) {
  if (voice.state_ != Voice::State::Playing) {
    // A clip that ran out in the previous mix has now been heard to its end.
    voice.stamped_ = false;
    voice.endedLastMix_ = false;
    return;
  }
  const AudioClip& clip = *voice.mixClip_;
  const int64_t length = clip.samples();
  const int64_t start = voice.cursor_;
  int64_t mixed = 0;
  if (!voice.loop_) {
    // With a 1000-frame clip, the cursor at 900 and 256 frames asked for, 100 are mixed and the
    // rest gets nothing from this voice; a cursor past the end clamps to 0.
    mixed = std::clamp<int64_t>(length - start, 0, frames);
    if (mixed > 0) AddScaled(out, clip.data() + start * kMixChannels, mixed, voice.volume_);
  } else if (length > 0) {
    // A looping voice's cursor counts on past the clip's length, so it is wrapped only here: at
    // 2500 in a 1000-frame clip, reading starts at frame 500, and each later chunk starts at 0.
    int64_t at = start % length;
    while (mixed < frames) {
      const int64_t chunk = std::min<int64_t>(frames - mixed, length - at);
      AddScaled(out + mixed * kMixChannels, clip.data() + at * kMixChannels, chunk, voice.volume_);
      mixed += chunk;
      at = 0;
    }
  }
  voice.cursor_ = start + mixed;
  voice.stamped_ = true;
  voice.stampTicks_ = stampTicks;
  voice.stampFrame_ = start;
  voice.stampSpan_ = mixed;
  if (mixed > 0) voice.atSeek_ = false;
  if (!voice.loop_ && voice.cursor_ >= length) {
    voice.state_ = Voice::State::Stopped;
    voice.endedLastMix_ = true;
  } else if (voice.loop_ && length == 0) {
    voice.state_ = Voice::State::Stopped;
  }
}

void AudioMixer::SetClock(const AudioDevice* device) {
  std::lock_guard guard(lock_);
  if (device == clock_) return;
  // Each voice keeps the position reached on the old clock; what that device had not played is lost.
  for (Voice* voice : voices_) {
    if (!voice->stamped_) continue;
    // This must come before clock_ is replaced, since FramesSinceLocked measures against whichever
    // clock is installed.
    voice->cursor_ = static_cast<int64_t>(std::floor(voice->UnwrappedFramesLocked()));
    voice->stamped_ = false;
  }
  clock_ = device;
  framesPerTick_ = device != nullptr ? static_cast<double>(kMixRate) / static_cast<double>(device->TicksPerSecond()) : 0;
}

void AudioMixer::StopAll() {
  std::lock_guard guard(lock_);
  for (Voice* voice : voices_) {
    voice->state_ = Voice::State::Stopped;
    voice->RewindLocked(0);
  }
}

int AudioMixer::voiceCount() const {
  std::lock_guard guard(lock_);
  return static_cast<int>(voices_.size());
}

void AudioMixer::Register(Voice* voice) {
  std::lock_guard guard(lock_);
  voices_.push_back(voice);
}

void AudioMixer::Unregister(Voice* voice) {
  std::lock_guard guard(lock_);
  std::erase(voices_, voice);
}

double AudioMixer::FramesSinceLocked(uint64_t stampTicks) const {
  if (clock_ == nullptr) return 0;
  const uint64_t now = clock_->NowTicks();
  // Ticks are unsigned, so subtracting a stamp ahead of the clock would wrap to a huge count.
  if (now <= stampTicks) return 0;
  return static_cast<double>(now - stampTicks) * framesPerTick_;
}

}  // namespace engine
