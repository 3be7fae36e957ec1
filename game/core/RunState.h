#pragma once
// What every layer reads of the run in progress: the run flags, the song of the run, the song clock
// and the bar length. The run's own classes (the game manager, the music tracks, the run
// controller) write it and name these values by their own class-wide spellings
// (GameManager::IsPlay, SoundManager::IsPlaying, PlayController::FSMAnimBPM), which are the same
// storage.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Weak.h"
#include "game/core/RunMusic.h"
#include "game/core/SongData.h"

namespace game {

class RunState {
 public:
  /// A run is in progress: notes spawn, the note field may move, the display tracks progress.
  static inline bool IsPlay = false;
  /// The music of the current run has been started.
  static inline bool IsPlaying = false;
  /// Length of one bar of four beats, s (60 / SongBPM × 4), set at the start of each run.
  static inline float BarSeconds = 0;
  /// The stage has a background mask that follows the opponent's lane.
  static inline bool isbgmask = false;
  /// That mask, while the stage has one.
  static inline engine::Weak<engine::GameObject> bgaskObj;
  /// Root object of the current stage.
  static inline engine::Weak<engine::GameObject> CurModeScene;
  /// The stage director of the game scene, while one is enabled.
  static inline engine::Weak<engine::Component> StageDirector;
  /// The catalogue record of the song being played; an empty record until the menus set one.
  static std::shared_ptr<SongData> curSong;

  /// The music of the run, or null when no music tracks exist.
  static RunMusic* Music() { return music_; }
  /// Installs the run's music (null removes it).
  static void SetMusic(RunMusic* music) { music_ = music; }

  /// The song clock in s: the instrumental track's position; 0 without music.
  static double SongTime();
  /// The song clock in ms.
  static double SongTimeMs() { return SongTime() * 1000.0; }

  /// True when `seconds` lies within 0.005 bar of a bar boundary of `barSeconds`.
  static bool IsOnBar(double seconds, double barSeconds);
  /// The index of the bar of `beatsPerBar` beats at `songBpm` that holds `seconds`; 0 without a tempo.
  static double BarIndex(double seconds, double songBpm, int beatsPerBar);

  /// Back to no run: flags cleared, an empty song record, no music.
  static void Reset();

 private:
  static inline RunMusic* music_ = nullptr;
};

}  // namespace game
