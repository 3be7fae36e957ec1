#pragma once
// The game scene's run controller: starts a run of a song and keeps the bar arithmetic that the
// characters and the bar camera use to stay in time with the song clock.
#include <memory>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "game/core/Singleton.h"
#include "game/core/RunState.h"
#include "game/core/SongData.h"

namespace game {

class PlayController : public Singleton<PlayController> {
 public:
  /// The first instance made; a later one destroys its own object.
  static inline PlayController*& instance = _instance;

  /// Length of one bar of four beats, s (60 / SongBPM × 4): the run-wide RunState::BarSeconds.
  static inline float& FSMAnimBPM = RunState::BarSeconds;
  int bpmnum = 4;        ///< beats per bar of the bar counter

  /// Starts a run of `songData`: reads its chart when not read yet, applies its difficulty's note
  /// speed, sets IsPlay, posts GameStart, resets the spawner and the run flags, posts ToGame, marks
  /// the song played (not the tutorial) and sets FSMAnimBPM. A chart that cannot be read leaves the
  /// run unstarted (false).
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
  /// The animation controller of skin `id` of `type` (0 player, 1 partner, 2 opponent), its
  /// "_sprite" or "_image" (SkinControllers::ChangeSkin).
  static std::shared_ptr<const engine::AnimatorController> ChangeSkin(int type, int id, bool IsSprite);

 protected:
  void Awake() override;
};

}  // namespace game
