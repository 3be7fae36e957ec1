#pragma once
// The game scene's run controller: starts a run of a song and keeps the bar arithmetic that the
// characters and the bar camera use to stay in time with the song clock.
#include <memory>

#include "engine/core/Component.h"
#include "game/content/SongData.h"

namespace game {

class PlayController : public engine::Component {
 public:
  /// The controller of the game scene; set when it is created, cleared when it is destroyed.
  static inline PlayController* instance = nullptr;

  float FSMAnimBPM = 0;  ///< length of one bar of four beats, s (60 / SongBPM × 4)
  int bpmnum = 4;        ///< beats per bar of the bar counter

  /// Starts a run of `songData`: reads its chart when not read yet, sets IsPlay, posts GameStart,
  /// resets the spawner and the run flags, posts ToGame, marks the song played (not the tutorial)
  /// and sets FSMAnimBPM. A chart that cannot be read leaves the run unstarted (false).
  bool InitGame(const std::shared_ptr<SongData>& songData);
  /// True when the song clock lies within 0.005 bar of a bar boundary.
  bool JungeBpm() const;
  /// The index of the current bar (song time / (60 / SongBPM × 4), rounded down); 0 without a chart
  /// record for the current song. Sets bpmnum to 4.
  double JungeBpmCamera();
  /// True when the device reports no internet reachability.
  bool checkNet() const;
  /// The chart reader's events test for the current song.
  bool CheckEvent() const;

  /// JungeBpm for a given song time `seconds` and bar length `barSeconds`.
  static bool IsOnBar(double seconds, double barSeconds);

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace game
