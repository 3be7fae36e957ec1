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
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "game/content/SongRules.h"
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
  /// Prepares the costume change of the song that has one: binds its characters, mask and vignette,
  /// and keeps their looks before the change and the looks of the change (the second row names them).
  void EventShow();
  /// Schedules the costume timeline from the stage set-up.
  void delyTime();
  /// After a revive at song time `songMs`: schedules the costume changes and returns still ahead.
  void delyTimeRevieve(double songMs);
  /// The songs' per-frame stage effects: the opponent's height by health, the show times, the red
  /// light show and the ball.
  void OtherShowTime();
  void RedLightShow();
  void BallShow();
  /// The costume change, its end, and the vignette's darkening.
  void Startevent();
  void Enedevent();
  void Awakeevent();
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
  /// The colour of a lyric named by `name` ("rival", "hero", "mate", ... or six hex digits).
  static engine::Color LyricColor(std::string_view name);

  // The song's event rows, each a delayed call of the director's own.
  /// Schedules every named row of the song from the music start.
  void RunEvent();
  /// After a revive at song time `songMs`: schedules the named rows still ahead, half a second late.
  void RunEventRevive(double songMs);
  /// Performs one named row: `t2` is its event name, `t3` and `t4` its two values.
  void StoryEvents(float time, std::string_view t1, std::string_view t2, std::string_view t3, std::string_view t4);
  /// Schedules the old-style typed rows from the stage set-up.
  void ChangeOhterColltor();
  /// After a revive at song time `songMs`: schedules the typed rows still ahead.
  void ChangeOhterColltorRevive(double songMs);
  /// Logs a row's missing stage part: the song, the event being played and the missing name.
  void WarnMissing(std::string_view what, std::string_view name) const;
  /// Names `event` in the warnings while a song-specific script's later steps run (empty: none).
  void SetPlayingEvent(std::string_view event) { playingEvent_ = event; }
  /// Performs one old-style typed row.
  void PlayTypedRow(const SongData& row);
  /// True when the song's named rows are scheduled (at the music start and after a revive).
  bool HasNamedEvents() const;
  /// How much earlier than its row time a typed row falls on the song clock: the rows count from
  /// the stage set-up, which is this long before the music starts.
  static constexpr double kSetUpLeadMs = 4000;
  /// A revive's re-scheduled named rows come this much after their time.
  static constexpr double kReviveGraceMs = 500;

 protected:
  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;

 private:
  void OnToGame(const std::shared_ptr<SongData>& song);
  /// Fades `Mask` to `alpha` in 0.3 s, then (when `back`) to 0 in 0.1 s; nothing without a mask.
  void FadeMask(float alpha, bool back);
  engine::GameObject* StageDescendant(std::string_view name) const;
  /// The song's event rows; empty when none were read.
  const std::vector<SongData>& EventRows() const;
  void ScheduleNamedRow(std::size_t index, double delayMs);
  void ScheduleTypedRow(std::size_t index, double delayMs);
  /// The controller `name` of `registry`, or null with a warning.
  Controller Look(const ControllerMap& registry, std::string_view name, std::string_view what) const;
  /// Tints `target` to `to` over `first` s, then to `then` over `second` s; warns when it is missing.
  void TintTwice(const Object& target, std::string_view name, engine::Color to, float first, engine::Color then,
                 float second);
  void Tint(const Object& target, std::string_view name, engine::Color to, float seconds);
  void Fade(const Object& target, std::string_view name, float alpha, float seconds);
  void FadeGroupTwice(engine::GameObject* target, std::string_view name, float first, float second);
  void ShowLyric(const Object& box, std::string_view name, std::string_view text, std::string_view colour);
  void PlayPose(std::string_view state, std::string_view who);
  void ChangeCharacter(std::string_view who, std::string_view controller);
  /// "StartVideo": `put` "0" plays story clip `which` ("0": the first) on the stage's "Quad", kept
  /// at the view's width at the clip's aspect; anything else puts the video away behind a black flash.
  void StartVideo(std::string_view which, std::string_view put);

  void ClearPlaying();
  /// A revive stops the light show and the ball; they start again once it succeeds.
  void StopShows();
  void EndShowTimeLater();

  SongTraits traits_;              ///< the song's traits, read once at the set-up
  bool reviving_ = false;          ///< a revive is in progress
  bool risenOnce_ = false;         ///< the opponent has been placed by the health once
  engine::Sequence redLight_;      ///< the running light show
  engine::Tween ballShow_;         ///< the running ball bounce

  static constexpr int kNoTypedRow = -1;
  std::string_view playingEvent_;  ///< the named event being played, for warnings
  engine::RoutineHandle videoInView_;  ///< keeps the video's quad fitted to the view
  int playingType_ = kNoTypedRow;  ///< the type of the typed row being played, for warnings
};

}  // namespace game
