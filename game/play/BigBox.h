#pragma once
// The note field: every note of a run hangs in it, and the whole field descends at the note speed
// so that each note reaches the judgement line when the song clock reaches its time. It also holds
// the switch that starts and stops note play, the player's latency calibration, the tutorial's
// rewind to a missed note, and the bar counter that swings the camera on empty bars.
#include "engine/core/Component.h"
#include "game/core/Singleton.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Weak.h"

namespace game {

class NoteObj;
class GameDataUI;

class BigBox : public Singleton<BigBox> {
 public:
  /// The first instance made; a later one destroys its own object.
  static inline BigBox*& Instance = _instance;

  /// The player's latency calibration, ms; copied from the saved state at LoginNote.
  static inline float CaliBrateValue = 0;
  /// Notes scroll and note play runs.
  static inline bool ISMOVE = false;
  /// Local y the field returns to in the tutorial.
  static inline float Ypos = 0;
  /// The next bar-camera alternation goes to the player when set.
  static inline bool IsOpenCamera = false;

  engine::Vec3 targetPosition{0, -20000, 0};  ///< scroll target
  float smoothTime = 0;                        ///< 10000 / note speed, set at creation
  float yVelocity = 0;
  engine::Weak<engine::GameObject> xinshoutip;  ///< the tutorial tip shown after a rewind
  int curbpm = -1;                              ///< last bar at which the camera alternated
  double bpmmnum = 0;                           ///< current bar number

  /// Resets a run's play state: ISMOVE off, the spawner emptied, the run flags cleared, the field
  /// back at its origin.
  void init();
  /// The tutorial tip's drag: note play on, the music resumed, the tip hidden.
  void DRAGTOUCH();
  /// World y the field starts at for a calibration (ms) and note speed (units per s).
  static float StartHeight(float calibrationMs, float moveSpeed);
  /// Local x the sight of `lane`'s side slides to in the tutorial rewind.
  static float RewindSightX(int lane);
  /// Runs the bar camera for bar `bar`: posts Note_Belong_Other or Note_Belong_Self when the bar
  /// is an empty one at a multiple of 4 not acted on yet. True when it posted.
  bool BarCamera(double bar);

  /// Back to the class-wide values of a fresh game (a class-wide reset).
  static void ResetClassState();

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  void OnLoginNote();
  void OnMissBack(NoteObj* note);
};

}  // namespace game
