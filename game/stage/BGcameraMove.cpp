/*
 * Turns the stage's events into camera moves. Awake finds the camera and registers the listeners;
 * the song event then loads the song's traits and framing into members that the later handlers
 * read. Turn events pick an orthographic size with ViewScale and slide the camera through
 * SideMove, while the zoom events mostly go through ZoomTo or Pulse. Shakes run apart from the
 * tweens, as small offsets that FixedUpdate adds to the local position while IsShake is set.
 */
#include "game/stage/BGcameraMove.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/RenderTweens.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TransformTweens.h"
#include "game/core/DelayToInvoke.h"
#include "game/core/EventManager.h"

namespace game {

namespace {

using SceneBus = EventManager<GameSceneEvent>;
using FloatBus = EventManager<GameSceneEvent, float>;
using SongBus = EventManager<MainSceneEvent, std::shared_ptr<SongData>>;

constexpr float kSideMoveSeconds = 1;
constexpr float kShakeSeconds = 0.7f;
constexpr float kShakeReach = 5;  // a shake step lies within 1 / kShakeReach of the rest position
constexpr float kCameraZ = -10;
constexpr float kReturnFieldOfView = 65;
constexpr float kWideReturnFieldOfView = 70;
constexpr float kReturnY = -2.7f;
constexpr float kBoxReturnY = -3.2f;
constexpr float kBallNearSize = 13, kBallFarSize = 9;
constexpr float kCatPulseDepth = 3;
constexpr engine::Vec3 kFinaleOtherPosition{0.7f, -0.65f, kCameraZ};
constexpr engine::Vec3 kFinaleSelfPosition{2.47f, -2.74f, kCameraZ};
constexpr float kFinaleDeepFrom = 20, kFinaleDeepTo = 80, kFinaleDeepSeconds = 30;
constexpr float kDuetFieldOfView = 65, kDuetY = -2.7f;
constexpr float kDuetMoveFieldOfView = 55, kDuetMoveY = -2.3f;
constexpr float kCloseUpY = -3, kCloseUpFieldOfView = 30;

}  // namespace

void BGcameraMove::Awake() {
  cam = gameObject()->GetComponent<engine::Camera>();
  Subscribe();
}

void BGcameraMove::Subscribe() {
  SongBus::AddListener(MainSceneEvent::ToGame, this,
                       [this](engine::Component*, const std::shared_ptr<game::SongData>& song) { SetUpSong(song); });
  // Captures the home view again over the one SetUpSong took, so Note_Belong_O returns to where
  // the camera stands when the sound starts.
  SceneBus::AddListener(GameSceneEvent::SoundStart, this, [this](engine::Component*) {
    if (!cam) return;
    Opoint = cam->fieldOfView;
    Opos = transform()->position();
    engine::Log::Info("Stage camera at the song start: (" + std::to_string(Opos.x) + ", " + std::to_string(Opos.y) +
                      ", " + std::to_string(Opos.z) + ")");
  });
  // ViewScale has to run first, because SideMove tweens the orthographic size to the View it
  // stores. Ball stages skip the slide and get their size from the SpecialScene events instead.
  SceneBus::AddListener(GameSceneEvent::Note_Belong_Other, this, [this](engine::Component*) {
    ViewScale();
    if (!Has(SongTrait::BallStage)) CameraMovetoOther();
  });
  SceneBus::AddListener(GameSceneEvent::Note_Belong_Self, this, [this](engine::Component*) {
    ViewScale();
    if (!Has(SongTrait::BallStage)) CameraMovetoSelf();
  });
  // Cuts back to the captured home view in one step, with no tween.
  SceneBus::AddListener(GameSceneEvent::Note_Belong_O, this, [this](engine::Component*) {
    if (cam) cam->fieldOfView = Opoint;
    transform()->SetPosition(Opos);
  });
  // The value is an amount to narrow by: from 60 degrees, t = 5 zooms in to 55 over half a second.
  FloatBus::AddListener(GameSceneEvent::Note_Belong_Focusother, this, [this](engine::Component*, const float& t) {
    if (cam) ZoomTo(cam->fieldOfView - t, 0.5f);
  });
  SceneBus::AddListener(GameSceneEvent::SpecialSceneNear, this, [this](engine::Component*) {
    if (cam && Has(SongTrait::BallStage)) engine::TweenOrthographicSize(cam, kBallNearSize, 1);
  });
  SceneBus::AddListener(GameSceneEvent::SpecialSceneFar, this, [this](engine::Component*) {
    if (cam && Has(SongTrait::BallStage)) engine::TweenOrthographicSize(cam, kBallFarSize, 1);
  });
  SceneBus::AddListener(GameSceneEvent::Shake, this, [this](engine::Component*) {
    IsShake = true;
    StartRoutine(DelayToInvoke::DelayToInvokeDo([this] { IsShake = false; }, kShakeSeconds));
  });
  // Here the value is the duration, not the depth; the step is fixed at one degree narrower and is
  // not undone afterwards, unlike a Pulse.
  FloatBus::AddListener(GameSceneEvent::Camera_Add, this, [this](engine::Component*, const float& t) {
    if (cam) ZoomTo(cam->fieldOfView - 1, t);
  });
  FloatBus::AddListener(GameSceneEvent::Camera_Add_null, this, [this](engine::Component*, const float& t) {
    // With the finale camera, pulses are dropped as long as belongselfX is 0, the same value that
    // keeps SideMove from its finale positions.
    if (Has(SongTrait::FinaleCamera) && belongselfX == 0) return;
    Pulse(cameraddlenth, t);
  });
  FloatBus::AddListener(GameSceneEvent::Camera_Add_null_cat, this,
                        [this](engine::Component*, const float& t) { Pulse(kCatPulseDepth, t); });
  FloatBus::AddListener(GameSceneEvent::Camera_Extra, this, [this](engine::Component*, const float& t) {
    if (cam) ZoomTo(cam->fieldOfView + 1, t);
  });
  SceneBus::AddListener(GameSceneEvent::Camera_Return, this, [this](engine::Component*) {
    ZoomTo(kReturnFieldOfView, 1);
    if (Has(SongTrait::WideCameraReturn)) ZoomTo(kWideReturnFieldOfView, 1);
    // Height and depth snap at once while the zoom eases; x is kept, so the camera stays on the
    // side it was showing.
    transform()->SetPosition({transform()->position().x, kReturnY, kCameraZ});
  });
  SceneBus::AddListener(GameSceneEvent::ReactorBeep, this, [this](engine::Component*) { Pulse(1, 0.1f); });
  FloatBus::AddListener(GameSceneEvent::Camera_Deep, this, [this](engine::Component*, const float& d) {
    if (!cam) return;
    // The finale ignores d: it cuts to 20 degrees and widens to 80 over 30 seconds, an average of
    // 2 degrees a second. Other songs change by d from the present view within one second.
    if (Has(SongTrait::FinaleCamera)) {
      cam->fieldOfView = kFinaleDeepFrom;
      ZoomTo(kFinaleDeepTo, kFinaleDeepSeconds);
    } else {
      ZoomTo(cam->fieldOfView + d, 1);
    }
  });
  FloatBus::AddListener(GameSceneEvent::Camera_MOVEX, this, [this](engine::Component*, const float& x) {
    engine::TweenPositionX(transform(), x, kSideMoveSeconds);
    if (Has(SongTrait::DuetCamera)) {
      ZoomTo(kDuetMoveFieldOfView, 1);
      engine::TweenPositionY(transform(), kDuetMoveY, 1);
    }
  });
  FloatBus::AddListener(GameSceneEvent::Camera_MoveToIn, this, [this](engine::Component*, const float& x) {
    // Jumps to x at once, where Camera_MOVEX glides there over kSideMoveSeconds.
    const engine::Vec3 p = transform()->position();
    transform()->SetPosition({x, p.y, p.z});
  });
  FloatBus::AddListener(GameSceneEvent::CameraThing, this, [this](engine::Component*, const float& t) {
    // The value t matters only in the second case, where it is the field of view itself; the
    // close-up uses fixed targets.
    if (Has(SongTrait::CameraThingCloseUp)) {
      engine::TweenLocalPositionY(transform(), kCloseUpY, 1);
      ZoomTo(kCloseUpFieldOfView, 1);
      engine::TweenLocalPositionX(transform(), 0, 1);
    } else if (Has(SongTrait::CameraThingSetsView) && cam) {
      cam->fieldOfView = t;
    }
  });
  SceneBus::AddListener(GameSceneEvent::Camera_Add_box, this, [this](engine::Component*) {
    if (cam) ZoomTo(cam->fieldOfView - 1, 0.1f);
  });
  SceneBus::AddListener(GameSceneEvent::Camera_Return_box, this, [this](engine::Component*) {
    ZoomTo(kReturnFieldOfView, 1);
    transform()->SetPosition({transform()->position().x, kBoxReturnY, kCameraZ});
  });
}

void BGcameraMove::SetUpSong(const std::shared_ptr<game::SongData>& song) {
  SongData = song;
  // Stands in for a null song, so traits and framing are still replaced and nothing of the
  // previous song stays in force.
  static const game::SongData kNoSong;
  const game::SongData& s = song ? *song : kNoSong;
  traits_ = SongRules::Of(s);
  framing_ = StageFraming::Of(s);
  // Has to be set before StopCamerMove below, which can only clear it; otherwise one fixed-camera
  // song would leave the following ones fixed too.
  IsLeftRightMove = true;
  if (cam) cam->orthographic = !Has(SongTrait::PerspectiveCamera);
  belongselfX = framing_.belongSelfX;
  // Applied before Opoint is read, so the captured home view includes the song's own field of
  // view.
  if (cam && framing_.fieldOfView) cam->fieldOfView = *framing_.fieldOfView;
  if (cam) Opoint = cam->fieldOfView;
  // Read before the start x is applied, so until SoundStart captures again, Opos holds the
  // position without that shift.
  Opos = transform()->position();
  if (framing_.cameraStartLocalX) transform()->localPosition.x = *framing_.cameraStartLocalX;
  cameraddlenth = framing_.zoomPulseDepth;
  StopCamerMove();
}

void BGcameraMove::StopCamerMove() {
  if (Has(SongTrait::FixedCamera)) IsLeftRightMove = false;
}

float BGcameraMove::ViewScale() {
  View = framing_.viewSize;
  return View;
}

void BGcameraMove::CameraMovetoOther() { SideMove(true); }

void BGcameraMove::CameraMovetoSelf() { SideMove(false); }

// Picks one of two motions: with following on, a slide along y or x plus a size change; with it
// off, only the finale camera moves, between two fixed positions. The duet adjustment runs after
// either one.
void BGcameraMove::SideMove(bool toOther) {
  if (IsLeftRightMove) {
    if (framing_.followsByHeight) {
      engine::TweenPositionY(transform(), toOther ? framing_.otherY : framing_.selfY, kSideMoveSeconds);
    } else {
      float x = framing_.otherX;
      if (!toOther) {
        // The framing's own x wins unless it depends on the side x and that is 0. With selfX = 3
        // and selfXNeedsSideX set, belongselfX = 1 gives x = 3, but belongselfX = 0 gives x = 0.
        const bool sceneX = framing_.selfX && !(framing_.selfXNeedsSideX && belongselfX == 0);
        x = sceneX ? *framing_.selfX : belongselfX;
      }
      engine::TweenPositionX(transform(), x, kSideMoveSeconds);
    }
    if (cam) engine::TweenOrthographicSize(cam, View, kSideMoveSeconds);
  } else if (Has(SongTrait::FinaleCamera) && belongselfX != 0) {
    engine::TweenPosition(transform(), toOther ? kFinaleOtherPosition : kFinaleSelfPosition, kSideMoveSeconds);
  }
  // Placed outside the branches so that duet songs get their zoom and height even when left-right
  // following is off.
  if (Has(SongTrait::DuetCamera)) {
    ZoomTo(kDuetFieldOfView, 1);
    engine::TweenPositionY(transform(), kDuetY, 1);
  }
}

void BGcameraMove::ZoomTo(float degrees, float seconds) {
  if (cam) engine::TweenFieldOfView(cam, degrees, seconds);
}

// The second tween is relative, so it adds the depth back to wherever the first one ended: from 60
// degrees with depth 3, the view goes to 57 and returns to 60. The whole pulse takes twice
// `seconds`.
void BGcameraMove::Pulse(float depth, float seconds) {
  if (!cam) return;
  engine::Sequence::Create()
      .Append(engine::TweenFieldOfView(cam, cam->fieldOfView - depth, seconds))
      .Append(engine::TweenFieldOfView(cam, depth, seconds).SetRelative());
}

void BGcameraMove::FixedUpdate() {
  if (!IsShake) return;
  engine::Transform* t = transform();
  // Taking off the previous offset before adding a new one keeps the steps from piling up, and
  // since only the difference is applied, a side slide can go on underneath.
  t->localPosition -= shakepos;
  shakepos = engine::Random::InsideUnitSphere() / kShakeReach;
  t->localPosition += shakepos;
}

// Both values are static and so outlive any one camera object, which is why they need a reset of
// their own.
void BGcameraMove::ResetClassState() {
  IsLeftRightMove = true;
  belongselfX = 1;
}

}  // namespace game
