#pragma once
// The stage director, on the game scene's "Background": builds a song's stage under itself (the
// stage camera placed, the stage asset loaded and instanced, the player and partner dressed in the
// shop's skins, the named children bound, the per-song adjustments made) and offers the small stage
// operations the scripted events call. Its delayed actions are routines of its own, so a revive or a
// retry stops them all at once.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/Weak.h"
#include "engine/render/Sprite.h"
#include "game/core/SongData.h"
#include "game/stage/PlayerFSM.h"
#include "game/stage/RivalFSM.h"

namespace game {

class BGManager : public engine::Component {
 public:
  using Object = engine::Weak<engine::GameObject>;
  using Controller = std::shared_ptr<const engine::AnimatorController>;

  std::shared_ptr<SongData> songData;  ///< the song whose stage is built
  /// The player's and the opponent's looks before and after a costume change.
  std::shared_ptr<engine::Sprite> initSelf, initOther, afterSelf, afterOther;
  Controller initSelfController, initOtherController, afterSelfController, afterOtherController;
  Object Mask, Mask1, Mask2, Mask3, Mask4, Mask5;  ///< the stage's full-screen colour layers
  Object vignette;      ///< the costume change's vignette layer
  Object Ball;          ///< the bouncing ball
  Object word, word2;   ///< subtitle boxes
  Object ParentObj;     ///< the stage root
  Object OtherObj, OtherObj1;  ///< opponent and second opponent
  Object SelfObj;       ///< the player
  Object CanvasObj;     ///< the stage's own canvas
  Object MateObj;       ///< the partner
  Object BgObj;         ///< the background picture
  bool StartRedLight = true;  ///< one-shot per-song effects may still start
  bool ShowTime = false;      ///< a timed effect is running
  float nowvalue = 0.5f;      ///< last health fraction applied to the opponent
  engine::Weak<RivalFSM> rivalfsm, rivalfsm1;
  engine::Weak<game::PlayerFSM> PlayerFSM;
  engine::RoutineHandle subtitleRoutine;  ///< the pending subtitle-hide routine

  /// Builds the stage of `songdata` (once its bundles are loaded).
  void AddBg(const std::shared_ptr<SongData>& songdata);
  /// Dresses the partner / the player of stage root `Obj` in the saved skin.
  void mateskinbranch(engine::GameObject* Obj, const SongData& songdata);
  void heroskinbranch(engine::GameObject* Obj, const SongData& songdata);
  /// Binds the named children of stage root `obj` and applies the songs' opening looks.
  void NewEventShow(engine::GameObject* obj);
  /// Schedules the stage's timed set-up events (the costume timeline, old-style event lists).
  void AwakeEvents();
  /// Prepares the costume change of the song that has one.
  void EventShow();
  /// The last per-song placement of the set-up.
  void ScenePre(const SongData& songdata);
  /// Starts the songs' endless stage motions (at the song start).
  void SceneObjMove(const SongData& songdata);
  /// 101 points of an ellipse in the x-z plane, (a cos θ, 0, b sin θ) for θ from 0 to 2π; the last
  /// point is the first.
  static std::vector<engine::Vec3> CreateEllipsePath(float semiMajorAxis, float semiMinorAxis);

  // Stage operations of the scripted events.
  void ChangeStartEvent(std::string_view player2);
  void ChangeHerocontro(std::string_view heroname);
  void ChangeMatecontro(std::string_view heroname);
  void ChangeHeroAnimator(std::string_view animatorname);
  void ChangeOTAnimator(std::string_view animatorname);
  void changeBackgroundEvent(std::string_view bgname);
  void changeAddgroundEvent(std::string_view Objname);
  void MoreHeroShow(std::string_view Objname);
  void CamerConllor(std::string_view name);
  void ChangeCamer();
  void OtherPostion();
  void ChangeBgEvent();
  void ChangeBgMaskEvent();
  void ChangeBgReturnMaskEvent();
  /// "#RRGGBB" as a colour of alpha 1; anything else is white, with an error logged.
  static engine::Color HexToColor(std::string_view hex);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  void OnToGame(const std::shared_ptr<SongData>& song);
  /// Fades `Mask` to `alpha` in 0.3 s, then (when `back`) to 0 in 0.1 s; nothing without a mask.
  void FadeMask(float alpha, bool back);
  engine::GameObject* StageDescendant(std::string_view name) const;
};

}  // namespace game
