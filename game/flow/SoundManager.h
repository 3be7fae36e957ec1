#pragma once
// Music and voices of a run. The instrumental track's position is the song clock: every chart time
// is measured against it. A persistent singleton: the first instance survives scene loads.
#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "game/core/Singleton.h"
#include "game/core/RunMusic.h"
#include "game/core/RunState.h"
#include "game/core/SongData.h"

namespace game {

class SoundManager : public Singleton<SoundManager>, public RunMusic {
 public:
  /// The first instance made; a later one destroys its own object.
  static inline SoundManager*& instance = _instance;
  /// The music of the current run has been started (the run-wide RunState::IsPlaying).
  static inline bool& IsPlaying = RunState::IsPlaying;

  engine::AudioSource* GameAudio = nullptr;  ///< the voices track: the first source on the object
  engine::AudioSource* BgmAudio = nullptr;   ///< the instrumental track: the second source
  std::shared_ptr<SongData> data;            ///< song of the current run
  std::string songname;                      ///< its chart name

  /// Plays both tracks from their current position.
  void StartBgSound();
  /// Pauses both tracks (the clock stops), then posts GamePause.
  void StopBgSound() override;
  /// Resumes both tracks, then posts GameResume.
  void ResumeBgSound() override;
  /// Takes the run's clips for `song` (built-in for stage "scene1", else from its music bundle).
  void ReplaceSong(const std::shared_ptr<SongData>& song);
  /// Moves both tracks to `seconds`.
  void SetSongTime(double seconds) override;
  /// BgmAudio.
  engine::AudioSource* InstrumentalTrack() const override { return BgmAudio; }

  /// The song clock in ms: the instrumental position × 1000; 0 without a manager or source.
  static double SongTimeMs() { return RunState::SongTimeMs(); }
  /// The song clock in s; 0 without a manager or source.
  static double SongTime() { return RunState::SongTime(); }

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace game
