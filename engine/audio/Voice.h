#pragma once
// One sound being played through a mixer: a clip, a play state, loop and volume, and a position
// that is sample-accurate, monotonic while playing, frozen while paused and exact after a seek,
// so the instrumental track's voice can serve as the song clock. Main thread only.
#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"

namespace engine {

class AudioMixer;

class Voice {
 public:
  /// Registers with `mixer`, which must outlive the voice.
  explicit Voice(AudioMixer& mixer);
  ~Voice();
  Voice(const Voice&) = delete;
  Voice& operator=(const Voice&) = delete;

  /// Replaces the clip (shared, may be empty); a different clip stops the voice.
  void SetClip(std::shared_ptr<const AudioClip> clip);
  const std::shared_ptr<const AudioClip>& clip() const { return clip_; }

  /// Plays from the start; from the position set while stopped when there is one.
  void Play();
  /// Freezes a playing voice where it is; does nothing otherwise.
  void Pause();
  /// Resumes a paused voice; a voice never started or stopped stays stopped.
  void UnPause();
  /// Stops and rewinds to 0.
  void Stop();

  void SetLoop(bool loop);
  bool loop() const;
  /// Gain from 0 to 1 (clamped).
  void SetVolume(float volume);
  float volume() const;

  /// True while playing, until the last frame of a clip that does not loop has been heard.
  bool isPlaying() const;
  /// Position in seconds within the clip; exactly the value set right after SetTime.
  double time() const;
  /// Seeks to `seconds`, clamped to the clip (wrapped when looping); keeps the play state.
  void SetTime(double seconds);
  /// Position in sample frames within the clip.
  int64_t timeSamples() const;
  /// Seeks to a sample frame (clamped, or wrapped when looping); keeps the play state.
  void SetTimeSamples(int64_t frames);

 private:
  friend class AudioMixer;
  enum class State { Stopped, Playing, Paused };

  // All fields below are guarded by the mixer's lock.
  void SeekLocked(double seconds, int64_t frame);
  void RewindLocked(int64_t frame);
  double UnwrappedFramesLocked() const;
  double WrappedSecondsLocked() const;

  AudioMixer& mixer_;
  std::shared_ptr<const AudioClip> clip_;
  const AudioClip* mixClip_ = nullptr;  // what the mixer reads; the voice keeps it alive through clip_
  State state_ = State::Stopped;
  bool loop_ = false;
  float volume_ = 1.0f;
  int64_t cursor_ = 0;        // next frame to mix, counted over laps when looping
  bool startFromCursor_ = false;  // a seek while stopped: the next Play starts there
  bool endedLastMix_ = false;     // the clip ran out in the last mix, which may still be sounding

  // Clock: the last mix that included this voice, extrapolated on the device clock.
  bool stamped_ = false;
  uint64_t stampTicks_ = 0;
  int64_t stampFrame_ = 0;  // cursor at the start of that mix
  int64_t stampSpan_ = 0;   // frames of this voice in that mix: extrapolation never passes them
  bool atSeek_ = false;     // nothing mixed since the last seek: report the value set
  double seekSeconds_ = 0;
  int64_t seekFrame_ = 0;
  mutable double reportedFrames_ = 0;   // the largest position reported, so it never goes back
  mutable double reportedSeconds_ = 0;  // the same in seconds, over laps
};

}  // namespace engine
