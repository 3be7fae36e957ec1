#pragma once
// The game-wide state of a run: the song being played, the one offered next, and the run flag.
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Weak.h"
#include "game/core/RunState.h"
#include "game/core/SongData.h"

namespace game {

/// A plain singleton made on first use of Instance(); it lives until the next reset.
class GameManager {
 public:
  /// The single game manager; made on first call with empty current and next songs.
  static GameManager& Instance();

  /// A run is in progress: notes spawn, the note field may move, the display tracks progress.
  /// The run-wide flag every layer reads (RunState::IsPlay).
  static inline bool& IsPlay = RunState::IsPlay;

  /// Song of the run, set by the menus; the run-wide record every layer reads (RunState::curSong).
  std::shared_ptr<SongData>& curSong = RunState::curSong;
  std::shared_ptr<SongData> nextSong = std::make_shared<SongData>();  ///< song the result panel offers next
  int CurCoin = 0;                     ///< coins of the last result
  bool isShowInter_GameOver = false;   ///< the result panel is open
  bool LoginVideo = false;             ///< a defeat clip plays before the revive offer
  bool& isbgmask = RunState::isbgmask;  ///< the stage has a mask that follows the opponent's lane
  engine::Weak<engine::GameObject>& bgaskObj = RunState::bgaskObj;          ///< that mask
  engine::Weak<engine::GameObject>& CurModeScene = RunState::CurModeScene;  ///< root object of the current stage
  engine::Weak<engine::Component>& BGManager = RunState::StageDirector;     ///< the stage director
  int previewImagId = 0;               ///< skin being previewed

  /// IsPlay = false.
  void GameStop();
  /// IsPlay = true.
  void GameResume();

  /// Forgets the instance and clears the run-wide state (a fresh game).
  static void Reset();
};

}  // namespace game
