#pragma once
// The stage camera's director: which side of the stage the camera looks at, its zooms and its shakes,
// all driven by the game scene's events. Sits on "BGCamera" with its Camera.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "game/content/SongRules.h"
#include "game/content/StageFraming.h"
#include "game/core/SongData.h"

namespace game {

class BGcameraMove : public engine::Component {
 public:
  /// The camera follows the singing side horizontally; reset at every song start.
  static inline bool IsLeftRightMove = true;
  /// Camera x when it looks at the player; reset at every song start.
  static inline float belongselfX = 1;

  engine::Camera* cam = nullptr;          ///< the camera of this object
  float View = 6.4f;                      ///< last size chosen by ViewScale
  std::shared_ptr<game::SongData> SongData;  ///< the current song
  engine::Vec3 shakepos;                  ///< offset of the current shake step
  bool IsShake = false;                   ///< a shake is running
  float Opoint = 0;                       ///< field of view captured at the song start
  engine::Vec3 Opos;                      ///< world position captured at the song start
  float cameraddlenth = 1;                ///< depth of a zoom pulse

  /// The song set-up of the camera (on ToGame).
  void SetUpSong(const std::shared_ptr<game::SongData>& song);
  /// Chooses the orthographic size the side moves return to and returns it.
  float ViewScale();
  /// Looks at the opponent's side.
  void CameraMovetoOther();
  /// Looks at the player's side.
  void CameraMovetoSelf();
  /// Songs that keep the camera in place stop the left-right following.
  void StopCamerMove();

  /// Back to the class-wide values of a fresh game (a class-wide reset).
  static void ResetClassState();

 protected:
  void Awake() override;
  void FixedUpdate() override;

 private:
  void Subscribe();
  /// Field of view to `degrees` over `seconds`.
  void ZoomTo(float degrees, float seconds);
  /// Field of view down by `depth` over `seconds`, then back up by `depth` over `seconds`.
  void Pulse(float depth, float seconds);
  void SideMove(bool toOther);
  bool Has(SongTrait trait) const { return traits_.Has(trait); }

  SongTraits traits_;
  StageFraming framing_;
};

}  // namespace game
