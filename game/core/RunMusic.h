#pragma once
// The music of the run in progress as the layers below the run see it: they may pause it, resume
// it or move it, and read its instrumental track. The run's music tracks install themselves here.
namespace engine {
class AudioSource;
}

namespace game {

class RunMusic {
 public:
  /// The instrumental track: its position is the song clock. Null until the track exists.
  virtual engine::AudioSource* InstrumentalTrack() const = 0;
  /// Pauses both tracks (the clock stops) and posts GamePause.
  virtual void StopBgSound() = 0;
  /// Resumes both tracks and posts GameResume.
  virtual void ResumeBgSound() = 0;
  /// Moves both tracks to `seconds`.
  virtual void SetSongTime(double seconds) = 0;

 protected:
  ~RunMusic() = default;
};

}  // namespace game
