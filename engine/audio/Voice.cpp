/*
 * Holds one clip's play state and works out the position being heard. The controls and position
 * queries take the mixer's lock, and the methods ending in Locked expect it to be held. A position
 * starts from the cursor or, once a mix is stamped, from that stamp plus the device time since,
 * and is held to the largest value reported so far. Seeks and rewinds therefore reset the cursor,
 * stamp and reported values together; otherwise the old maximum would hide a move backwards.
 */
#include "engine/audio/Voice.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioFormat.h"
#include "engine/audio/AudioMixer.h"

namespace engine {

Voice::Voice(AudioMixer& mixer) : mixer_(mixer) { mixer_.Register(this); }

Voice::~Voice() { mixer_.Unregister(this); }

void Voice::SetClip(std::shared_ptr<const AudioClip> clip) {
  // Declared before the guard because locals are destroyed in reverse order.
  std::shared_ptr<const AudioClip> previous;  // released after the lock, away from the audio thread
  std::lock_guard guard(mixer_.lock_);
  if (clip == clip_) return;
  state_ = State::Stopped;
  RewindLocked(0);
  previous = std::move(clip_);
  clip_ = std::move(clip);
  mixClip_ = clip_.get();
}

void Voice::Play() {
  std::lock_guard guard(mixer_.lock_);
  if (mixClip_ == nullptr) return;
  // Only a seek made while stopped is honoured; Play on a playing or paused voice starts again
  // from 0.
  if (state_ == State::Stopped && startFromCursor_) {
    startFromCursor_ = false;
  } else {
    RewindLocked(0);
  }
  state_ = State::Playing;
}

void Voice::Pause() {
  std::lock_guard guard(mixer_.lock_);
  if (state_ != State::Playing) return;
  // What the device was handed beyond the reported position is dropped: resuming plays it again,
  // so sound and clock stay together.
  cursor_ = static_cast<int64_t>(std::floor(UnwrappedFramesLocked()));
  stamped_ = false;
  state_ = State::Paused;
}

void Voice::UnPause() {
  std::lock_guard guard(mixer_.lock_);
  if (state_ == State::Paused) state_ = State::Playing;
}

void Voice::Stop() {
  std::lock_guard guard(mixer_.lock_);
  state_ = State::Stopped;
  RewindLocked(0);
}

void Voice::SetLoop(bool loop) {
  std::lock_guard guard(mixer_.lock_);
  if (loop == loop_) return;
  const int64_t length = mixClip_ != nullptr ? mixClip_->samples() : 0;
  if (loop_ && length > 0) {
    // Positions count laps while looping; without looping they are back within the clip.
    const auto laps = static_cast<int64_t>(std::floor(reportedFrames_ / static_cast<double>(length)));
    // With a 48000-frame clip and 100000 frames reported, laps is 2 and the shift 96000, leaving
    // 4000. Cursor, stamp and both reported values must move together to stay on one scale.
    const int64_t shift = laps * length;
    cursor_ -= shift;
    stampFrame_ -= shift;
    reportedFrames_ -= static_cast<double>(shift);
    reportedSeconds_ -= static_cast<double>(shift) / kMixRate;
  }
  loop_ = loop;
}

bool Voice::loop() const {
  std::lock_guard guard(mixer_.lock_);
  return loop_;
}

void Voice::SetVolume(float volume) {
  std::lock_guard guard(mixer_.lock_);
  volume_ = std::clamp(volume, 0.0f, 1.0f);
}

float Voice::volume() const {
  std::lock_guard guard(mixer_.lock_);
  return volume_;
}

bool Voice::isPlaying() const {
  std::lock_guard guard(mixer_.lock_);
  if (state_ == State::Playing) return true;
  // A change of clip clears both flags, so an old stamp cannot lead to a null mixClip_ here.
  return endedLastMix_ && stamped_ && UnwrappedFramesLocked() < static_cast<double>(mixClip_->samples());
}

double Voice::time() const {
  std::lock_guard guard(mixer_.lock_);
  return WrappedSecondsLocked();
}

int64_t Voice::timeSamples() const {
  std::lock_guard guard(mixer_.lock_);
  // Returns the stored frame because flooring seconds times the rate could land one frame low
  // after rounding.
  if (atSeek_) return seekFrame_;
  const auto frame = static_cast<int64_t>(std::floor(UnwrappedFramesLocked()));
  if (mixClip_ == nullptr) return 0;
  const int64_t length = mixClip_->samples();
  if (loop_ && length > 0) return frame % length;
  return std::min(frame, length);
}

void Voice::SetTime(double seconds) {
  std::lock_guard guard(mixer_.lock_);
  if (mixClip_ == nullptr) return;
  const double length = mixClip_->length();
  // NaN and infinity have no usable remainder or rounded frame, so they seek to 0.
  if (!std::isfinite(seconds)) seconds = 0;
  if (loop_ && length > 0) {
    seconds = std::fmod(seconds, length);
    // fmod keeps the sign: -0.5 s in a 2 s clip stays -0.5 and becomes 1.5.
    if (seconds < 0) seconds += length;
  } else {
    seconds = std::clamp(seconds, 0.0, length);
  }
  const int64_t frame = std::clamp<int64_t>(std::llround(seconds * kMixRate), 0, mixClip_->samples());
  SeekLocked(seconds, frame);
}

void Voice::SetTimeSamples(int64_t frames) {
  std::lock_guard guard(mixer_.lock_);
  if (mixClip_ == nullptr) return;
  const int64_t length = mixClip_->samples();
  if (loop_ && length > 0) {
    frames %= length;
    if (frames < 0) frames += length;
  } else {
    frames = std::clamp<int64_t>(frames, 0, length);
  }
  SeekLocked(static_cast<double>(frames) / kMixRate, frames);
}

void Voice::SeekLocked(double seconds, int64_t frame) {
  cursor_ = frame;
  stamped_ = false;
  endedLastMix_ = false;
  atSeek_ = true;
  seekSeconds_ = seconds;
  seekFrame_ = frame;
  reportedFrames_ = seconds * kMixRate;
  reportedSeconds_ = seconds;
  // A playing or paused voice simply goes on from the new cursor, so it needs no flag.
  if (state_ == State::Stopped) startFromCursor_ = true;
}

void Voice::RewindLocked(int64_t frame) {
  cursor_ = frame;
  stamped_ = false;
  endedLastMix_ = false;
  atSeek_ = false;
  startFromCursor_ = false;
  reportedFrames_ = static_cast<double>(frame);
  reportedSeconds_ = static_cast<double>(frame) / kMixRate;
}

double Voice::UnwrappedFramesLocked() const {
  double frames = static_cast<double>(cursor_);
  if (stamped_) {
    // If 600 frames have passed since a 480-frame mix, only 480 count: the position waits for the
    // next mix instead of running ahead of the sound.
    const double since = std::clamp(mixer_.FramesSinceLocked(stampTicks_), 0.0, static_cast<double>(stampSpan_));
    frames = static_cast<double>(stampFrame_) + since;
  }
  // Even a const query writes the reported maximum, so reading a position needs the lock too.
  reportedFrames_ = std::max(frames, reportedFrames_);
  return reportedFrames_;
}

double Voice::WrappedSecondsLocked() const {
  if (atSeek_) return seekSeconds_;
  // Seconds keep their own maximum because converting frames back may round slightly below the
  // exact value a seek set.
  reportedSeconds_ = std::max(UnwrappedFramesLocked() / kMixRate, reportedSeconds_);
  if (mixClip_ == nullptr) return 0;
  const double length = mixClip_->length();
  if (loop_ && length > 0) return std::fmod(reportedSeconds_, length);
  return std::min(reportedSeconds_, length);
}

}  // namespace engine
