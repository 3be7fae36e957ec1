#pragma once
// A component that plays a clip through the engine's mixer. The voices track and the instrumental
// track of a run are two of these; the instrumental's position is the song clock.
#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Voice.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Component {
 public:
  AudioSource();
  /// A copy (Instantiate) has the clip, loop and volume of the original and is stopped.
  AudioSource(const AudioSource& other);

  /// Replaces the clip (shared with every other source of it); a different clip stops the source.
  void SetClip(std::shared_ptr<const AudioClip> clip) { voice_.SetClip(std::move(clip)); }
  const std::shared_ptr<const AudioClip>& clip() const { return voice_.clip(); }

  /// Plays from the start (from a position set while stopped, if any). A disabled source or one
  /// on an inactive object does not play (warning).
  void Play();
  /// Freezes a playing source; a source never started stays stopped.
  void Pause() { voice_.Pause(); }
  /// Resumes a paused source; a source never started stays stopped.
  void UnPause() { voice_.UnPause(); }
  /// Stops and rewinds to 0.
  void Stop() { voice_.Stop(); }

  void SetLoop(bool loop) { voice_.SetLoop(loop); }
  bool loop() const { return voice_.loop(); }
  /// Gain from 0 to 1.
  void SetVolume(float volume) { voice_.SetVolume(volume); }
  float volume() const { return voice_.volume(); }
  bool isPlaying() const { return voice_.isPlaying(); }

  /// Position in seconds: sample-accurate, monotonic while playing, frozen while paused, exactly
  /// the value set after a seek, the clip's length once a clip that does not loop has ended.
  double time() const { return voice_.time(); }
  void SetTime(double seconds) { voice_.SetTime(seconds); }
  /// Position in sample frames at 48 kHz.
  int64_t timeSamples() const { return voice_.timeSamples(); }
  void SetTimeSamples(int64_t frames) { voice_.SetTimeSamples(frames); }

 protected:
  /// A source that is disabled or deactivated stops.
  void OnDisable() override { voice_.Stop(); }

 private:
  Voice voice_;
};

}  // namespace engine
