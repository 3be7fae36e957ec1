#pragma once
// The runner's object in the game scene: it plays the panels' part of a run. It starts the run
// as the loading panel does, pauses and resumes it as the pause panel does (the tutorial's start
// screen is that panel's first showing), refuses the revive offer, and takes the results.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "game/runner/ResultsRecord.h"

namespace game {

class GameDataUI;
class PlayRunner;

class RunDirector : public engine::Component {
 public:
  explicit RunDirector(PlayRunner* runner) : runner_(runner) {}
  RunDirector(const RunDirector&) = delete;

  /// Opens the pause stand-in: time scale 0, both tracks paused.
  void OpenPause();
  /// Closes it: time scale 1, the music resumed (unless a defeat clip plays or a tutorial miss
  /// holds it for its tip); the tutorial's first showing then starts the countdown.
  void ClosePause();
  bool pauseOpen() const { return pauseOpen_; }
  /// Times the pause stand-in was shown in this run of the program.
  int pauseCount() const { return pauseCount_; }
  /// Shows a record on the results stand-in (the window does at OverGame).
  void ShowResults(const ResultsRecord& record);
  /// The start of the run has released the notes (LoginNote posted or the start screen shown).
  bool released() const { return released_; }

  /// Back to the class-wide values of a fresh game (a class-wide reset).
  static void ResetClassState();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  engine::Routine StartRun();
  void OnOverGame(const GameDataUI* record);
  void OnRevive();
  GameDataUI* Display() const;

  PlayRunner* runner_;
  bool pauseOpen_ = false;
  int pauseOpenedFrame_ = -1;
  int pauseCount_ = 0;
  bool released_ = false;
  bool refusing_ = false;
};

}  // namespace game
