/*
 * Builds the stage of a song and plays what happens on it. AddBg loads and places the stage,
 * dresses its people and binds named children to the fields that later cues read. The song's rows
 * then run as delayed routines: typed rows and the costume change count from the stage set-up,
 * named rows from the sound start. Cues end in tweens, controller swaps or bus notifications, and
 * a missing part is warned about or skipped. A revive stops all routines, and its success queues
 * the rows still ahead. LateUpdate drives the effects that follow health or song time.
 */
#include "game/stage/BGManager.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>

#include "engine/anim/Animator.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Prefab.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTweens.h"
#include "engine/render/SpriteSheet.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "engine/video/VideoClip.h"
#include "engine/video/VideoPlayer.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TransformTweens.h"
#include "game/content/DataManager.h"
#include "game/content/JsonSong.h"
#include "game/content/SaveData.h"
#include "game/content/SkinControllers.h"
#include "game/content/SongRules.h"
#include "game/content/StageFraming.h"
#include "game/core/DelayToInvoke.h"
#include "game/core/EventManager.h"
#include "game/core/RunState.h"
#include "game/play/AnimationRequests.h"
#include "game/play/CameraSetting.h"
#include "game/play/BigBox.h"
#include "game/play/GameDataUI.h"
#include "game/stage/BGcameraMove.h"
#include "game/stage/StoryData.h"
#include "game/stage/StoryPlayer.h"

namespace game {

namespace {

using SceneBus = EventManager<GameSceneEvent>;
using FloatBus = EventManager<GameSceneEvent, float>;
using SongBus = EventManager<MainSceneEvent, std::shared_ptr<SongData>>;
using engine::GameObject;
using engine::Vec3;

constexpr std::string_view kBuiltInStages = "Prefab/Scene/";
constexpr float kCameraZ = -10;
// Awake writes this into GameDataUI::otherValue, and LateUpdate takes only smaller values as a
// health reading.
constexpr float kHealthNotKnown = 4;
constexpr float kHudFadeDelay = 0.2f;
constexpr float kVideoAwaySeconds = 0.3f;  // each half of the black flash that puts a video away
constexpr int kPlayerSkin = 0, kPartnerSkin = 1;
constexpr int kSkinWithOwnPartner = 1;   // the player skin that brings its own partner
constexpr int kTallPlayerSkin = 10;      // drawn at ten times the stage's scale
constexpr Vec3 kTallPlayerScale{10, 10, 1};
constexpr Vec3 kTallPlayerChangedScale{0.5f, 0.5f, 1};
constexpr int kCostumeChangeRow = 3, kVignetteRow = 2;  // the costume timeline's row types
constexpr float kCostumeTintSeconds = 0.1f;
constexpr float kCostumeEndShade = 0.3f;
constexpr float kVignetteSeconds = 0.3f;
// The opponent's world height is (health - 0.5) * 3.5: health 0 gives -1.75, 0.5 gives 0 and 1
// gives 1.75.
constexpr float kRiseSpan = 3.5f, kRiseSeconds = 1;  // the opponent's height range over the health
constexpr float kEvenHealth = 0.5f;
constexpr float kRedLightDelay = 2, kRedLightAlpha = 0.3f, kRedLightIn = 0.3f, kRedLightOut = 0.1f;
constexpr float kBallScale = 0.43f, kBallSeconds = 0.05f, kBallDelay = 0.3f;
// The rest must outlast a show window, or the same show would start twice. The first can begin as
// late as 28 s and ends its rest about 32.5 s, still before the second opens at 34 s.
constexpr float kShowTintSeconds = 0.5f, kShowTimeRest = 4, kShowFinalePause = 1;
constexpr int kOpponentShowPose = 6;
// The show times of the song with them, ms of song time: two darkenings and the finale.
constexpr double kFirstShowFrom = 26000, kFirstShowTo = 28000;
// The tint in this window goes to clear, so it lifts the black that the first window laid on.
constexpr double kSecondShowFrom = 34000, kSecondShowTo = 34500;
constexpr double kFinaleShowFrom = 88000, kFinaleShowTo = 97000;
constexpr float kBackdropFarZ = 50;
constexpr Vec3 kBackdropFarScale{5, 5, 1};
constexpr float kRisingBackdropTop = 50;
constexpr int kIdleAfterStart = 9;  // the player's pose request back to idle
constexpr float kBobHeight = 1.5f;
constexpr float kEllipseA = 0.8f, kEllipseB = 0.2f;
constexpr float kEllipseLapSeconds = 4;
constexpr float kPartnerSway = 1.8f, kPartnerSwaySeconds = 2;
// 100 steps of 3.6 degrees plus a last point that repeats the first.
constexpr int kEllipsePoints = 101;
constexpr int kPathResolution = 10;
constexpr int kMaskLayer = 4;
// Marker words that rows carry in place of a look: they take a look away instead of naming one in
// a registry.
constexpr std::string_view kNobody = "nobody";
constexpr std::string_view kNoHero = "nohero";
constexpr std::string_view kNoMate = "nomate";
constexpr std::string_view kTransformedOpponent = "SmokerTrans";
constexpr Vec3 kAsideOpponentScale{0.5f, 0.5f, 0.5f};
constexpr Vec3 kAsideOpponentPosition{1.07f, -4.4f, -1};
constexpr Vec3 kAsideBackgroundPosition{1, -2.19f, 2};

// The partner skins drawn taller than the stage's partner stand lower by this much.
float PartnerDrop(int skinMateId) {
  // World units to subtract from y; a skin not listed here stands at the stage's own height.
  if (skinMateId == 6) return 0.4f;
  if (skinMateId == 5 || skinMateId == 2) return 0.2f;
  return 0;
}

// Passes a null root through as null, so lookups can be chained without a test at each step.
GameObject* Child(GameObject* root, std::string_view name) {
  if (!root) return nullptr;
  engine::Transform* found = root->transform()->Find(name);
  return found ? found->gameObject() : nullptr;
}

engine::Animator* AnimatorOf(GameObject* object) { return object ? object->GetComponent<engine::Animator>() : nullptr; }
engine::Animator* AnimatorOf(const engine::Weak<GameObject>& object) { return AnimatorOf(object.Get()); }

engine::SpriteRenderer* RendererOf(const engine::Weak<GameObject>& object) {
  GameObject* o = object.Get();
  return o ? o->GetComponent<engine::SpriteRenderer>() : nullptr;
}

// The controller registered under `name`, or null.
BGManager::Controller Registered(const ControllerMap& registry, std::string_view name) {
  const auto found = registry.find(name);
  return found != registry.end() ? found->second : nullptr;
}

// The value of a decimal text; 0 when it does not parse (a fault of the chart data).
float Number(std::string_view text) {
  // from_chars leaves the value untouched when it fails, which is where the 0 comes from. Text
  // after the number is ignored, so "0.5x" gives 0.5, while a leading blank or plus sign gives 0.
  float value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Alpha is scaled with the colour, so a factor of 0 gives full transparency and a factor of 0.3 on
// opaque black gives a 30 percent shade.
engine::Color Times(engine::Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a * k}; }

constexpr engine::Color kBlack = engine::Color::Black();
constexpr engine::Color kWhite = engine::Color::White();
constexpr int kPlayerPoseRequest = 9;    // the player plays the pose an event names
constexpr int kOpponentPoseRequest = 8;  // the opponent's machine leaves the event's pose alone
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kLyricColors{{
    {"rival", "BB00FF"},
    {"hero", "00E8FF"},
    {"protagonist", "00E8FF"},
    {"mate", "FF0076"},
    {"kid", "989898"},
    {"gourd", "BF5600"},
    {"ace", "FF623B"},
}};

// Sizes `quad` to the stage camera's view width at the clip's aspect and centres it on the view at
// its own depth: a landscape clip on the portrait screen, letterboxed by the black mask behind it.
void FitToView(GameObject* quad, GameObject* cameraObject, const engine::VideoClip& clip) {
  // The scale equals the world size only for a quad one unit wide and high. With a view 10 units
  // wide, a 1920x1080 clip gets 10 by 5.625; under a parent scaled by 2 the local scale becomes 5
  // by 2.8125.
  const engine::Camera* camera = cameraObject ? cameraObject->GetComponent<engine::Camera>() : nullptr;
  if (!camera || clip.width() <= 0) return;
  float x = 0, y = 0, w = 0, h = 0;
  camera->PixelRect(x, y, w, h);
  engine::Transform* t = quad->transform();
  // ScreenToWorldPoint needs the distance from the camera, so the view's width is measured at the
  // quad's own depth; a quad level with the camera or behind it is left alone.
  const float depth = t->position().z - cameraObject->transform()->position().z;
  if (w <= 0 || depth <= 0) return;
  const Vec3 left = camera->ScreenToWorldPoint({x, y + h / 2, depth});
  const Vec3 right = camera->ScreenToWorldPoint({x + w, y + h / 2, depth});
  const float width = right.x - left.x;
  const Vec3 parentScale = t->parent() ? t->parent()->lossyScale() : Vec3{1, 1, 1};
  // The parent's scale is a divisor below, so a zero on either axis must stop here.
  if (width <= 0 || parentScale.x == 0 || parentScale.y == 0) return;
  t->SetPosition({(left.x + right.x) / 2, (left.y + right.y) / 2, t->position().z});
  const float height = width * static_cast<float>(clip.height()) / static_cast<float>(clip.width());
  t->localScale = {width / parentScale.x, height / parentScale.y, t->localScale.z};
}

// Keeps the quad fitted to the view while it shows, so the clip stays put on the screen while the
// camera moves between the two sides.
engine::Routine KeepInView(engine::Weak<GameObject> quad, std::shared_ptr<const engine::VideoClip> clip) {
  // The clip is taken by value, so the routine keeps it alive while it runs. The camera is looked
  // up once; the quad is tested each frame, and hiding or destroying it ends the loop. That is why
  // StartVideo activates the quad before it starts this routine.
  const engine::Weak<GameObject> cameraObject = GameObject::Find("BGCamera");
  for (GameObject* q = quad.Get(); q && q->activeSelf(); q = quad.Get()) {
    FitToView(q, cameraObject.Get(), *clip);
    co_await engine::NextFrame();
  }
}

// Changes the world height only; x and z go back as they were read.
void SetWorldY(GameObject* object, float y) {
  Vec3 p = object->transform()->position();
  p.y = y;
  object->transform()->SetPosition(p);
}

}  // namespace

// Subscribes the director to the game's events and sets the shared health value to "not known".
// The handlers divide the work: SoundStart queues named rows, Revive and AgainGame stop what is
// pending, and ReviveSuccess queues the rest again.
void BGManager::Awake() {
  SongBus::AddListener(MainSceneEvent::ToGame, this,
                       [this](engine::Component*, const std::shared_ptr<SongData>& song) { OnToGame(song); });
  SceneBus::AddListener(GameSceneEvent::LoginNote, this, [](engine::Component*) {});
  // StopAllRoutines also drops the pending rows and costume cues, so ReviveSuccess has to queue
  // them again. The flag is needed because StopShows re-arms the looping shows, and LateUpdate
  // would otherwise restart them during the revive.
  SceneBus::AddListener(GameSceneEvent::Revive, this, [this](engine::Component*) {
    StopAllRoutines();
    reviving_ = true;
    StopShows();
  });
  // Named rows are timed from this moment, so they are queued here and not in AddBg with the typed
  // ones.
  SceneBus::AddListener(GameSceneEvent::SoundStart, this, [this](engine::Component*) {
    if (HasNamedEvents()) RunEvent();
  });
  // Queues what is still ahead. The song time is read once so that the three schedules are cut at
  // the same point.
  SceneBus::AddListener(GameSceneEvent::ReviveSuccess, this, [this](engine::Component*) {
    reviving_ = false;
    const double songMs = RunState::SongTimeMs();
    if (songData && SongRules::Of(*songData).Has(SongTrait::CostumeChange)) delyTimeRevieve(songMs);
    if (songData && SongRules::Of(*songData).Has(SongTrait::OldStyleEvents)) ChangeOhterColltorRevive(songMs);
    if (HasNamedEvents()) RunEventRevive(songMs);
  });
  // Stops the run for a restart and queues nothing here: AddBg queues typed rows and costume cues,
  // and SoundStart queues the named ones.
  SceneBus::AddListener(GameSceneEvent::AgainGame, this, [this](engine::Component*) {
    StopAllRoutines();
    reviving_ = false;
    StopShows();
  });
  GameDataUI::otherValue = kHealthNotKnown;
  // One latch arms both the red light and the ball. The show that starts clears it, and StopShows
  // sets it again.
  StartRedLight = true;
}

// Registers this director for the rest of the game and lets the timed darkenings run again, since
// the finale leaves ShowTime set.
void BGManager::OnEnable() {
  RunState::StageDirector = this;
  ShowTime = false;
}

// Starts the opening poses and the endless movements. AddBg must have run first, because the
// delayed calls read SelfObj, MateObj and the opponents from the fields; an object that is not
// bound is skipped.
void BGManager::OnToGame(const std::shared_ptr<SongData>& song) {
  if (!song) return;
  const SongTraits traits = SongRules::Of(*song);
  if (traits.Has(SongTrait::HeroStartPose)) {
    StartRoutine(DelayToInvoke::DelayToInvokeDo(
        [this] {
          // The request is set together with the pose, so the player's own logic knows to lead
          // back to idle afterwards.
          Hero_Anmition::Self_AnmiType = kIdleAfterStart;
          if (engine::Animator* animator = AnimatorOf(SelfObj)) animator->Play("Start", 0, 0);
        },
        0.0f));
  }
  if (traits.Has(SongTrait::PartnerIdleAtStart)) {
    StartRoutine(DelayToInvoke::DelayToInvokeDo(
        [this] {
          if (engine::Animator* animator = AnimatorOf(MateObj)) animator->Play("Idle", 0, 0);
        },
        0.0f));
  }
  SceneObjMove(*song);
  StartRoutine(DelayToInvoke::DelayToInvokeDo(
      [this] { FloatBus::PostNotification(GameSceneEvent::HudFadeNote, this, 0.0f); }, kHudFadeDelay));
}

// Sets up the stage in numbered steps whose order matters: skins come before EventShow records the
// looks to return to, fields are bound before AwakeEvents queues cues that use them, and ScenePre
// has the last word on the player's place and scale. If the stage cannot be loaded, only the song
// fields and the camera have changed.
void BGManager::AddBg(const std::shared_ptr<SongData>& songdata) {
  if (!songdata) return;
  // Set before anything can fail: EventRows, EventShow and NewEventShow read this field, and so do
  // the event listeners even when no stage was loaded.
  songData = songdata;
  const SongData& song = *songdata;
  // Kept in a field for LateUpdate, which would otherwise ask SongRules every frame.
  traits_ = SongRules::Of(song);
  // Makes LateUpdate place the new opponent once, even if the health equals the last value of the
  // previous run.
  risenOnce_ = false;
  const SongTraits traits = SongRules::Of(song);
  const StageFraming framing = StageFraming::Of(song);

  // 1. The stage camera.
  if (GameObject* cameraObject = GameObject::Find("BGCamera")) {
    // Only x follows the director; the height comes from the framing, and the depth is fixed in
    // front of the stage.
    cameraObject->transform()->SetPosition({transform()->position().x, framing.cameraY, kCameraZ});
    if (auto* camera = cameraObject->GetComponent<engine::Camera>(); camera && framing.orthographicSize)
      camera->orthographicSize = *framing.orthographicSize;
  }

  // 2. The stage asset, built in or from the song's stage bundle.
  const std::string name = song.SongScene + "_" + song.Player2;
  // The name joins scene and opponent: scene "roof" with opponent "ace" gives "roof_ace". It is
  // looked up under "Prefab/Scene/" for a built-in stage, or else serves as both the bundle's key
  // and the asset's name.
  std::shared_ptr<engine::Prefab> prefab;
  if (traits.Has(SongTrait::BuiltInStage)) {
    prefab = engine::Prefab::Load(std::string(kBuiltInStages) + name);
  } else if (const auto bundle = DataManager::ABDic.find(name); bundle != DataManager::ABDic.end() && bundle->second) {
    prefab = bundle->second->LoadAsset<engine::Prefab>(name);
  }
  // Leaving here skips all the later steps, so no typed row or costume cue is queued. The earlier
  // stage has not been destroyed yet at this point.
  if (!prefab) {
    engine::Log::Error("Stage: the stage \"" + name + "\" is not loaded; the song plays without it");
    return;
  }
  if (engine::Preferences* store = engine::Preferences::Current()) store->SetString("NowPrefab", name);

  // 3. Instanced under the director, in place of the stage of an earlier run.
  if (GameObject* earlier = ParentObj.Get()) engine::Object::Destroy(earlier);
  GameObject* stage = prefab->Instantiate(transform());
  if (!stage) return;
  // EventShow and ScenePre find the stage through this field, so it must be set before they run.
  ParentObj = stage;
  RunState::CurModeScene = stage;

  // 4. Where the stage and its opponent stand.
  if (framing.stageLocal) stage->transform()->localPosition = *framing.stageLocal;
  if (GameObject* ot = Child(stage, "ot"); ot && framing.opponentLocalY)
    ot->transform()->localPosition.y = *framing.opponentLocalY;

  // 5. The partner's skin: the first rule that applies.
  const SaveData& save = SaveData::Instance();
  // A partner the chart wants dressed is made active first, provided a skin other than 0 is
  // chosen. The second rule dresses it whatever its state, and the third only when it is visible
  // and its animator has no controller. At most one rule runs, which matters because
  // mateskinbranch lowers the partner each time.
  GameObject* mate = Child(stage, "mate");
  engine::Animator* mateAnimator = AnimatorOf(mate);
  if (traits.Has(SongTrait::SkinsOnRequest) && SongData::IsSet(song.IsMateskin) && save.skinMateId != 0) {
    if (mate) mate->SetActive(true);
    mateskinbranch(stage, song);
  } else if (traits.Has(SongTrait::PartnerAlwaysDressed) && mate) {
    mateskinbranch(stage, song);
  } else if (traits.Has(SongTrait::BarePartnerDressed) && mate && mate->activeInHierarchy() && mateAnimator &&
             !mateAnimator->hasController()) {
    mateskinbranch(stage, song);
  }

  // 6. The player's skin.
  engine::Animator* heroAnimator = AnimatorOf(Child(stage, "hero"));
  // There are two ways in: the chart asks for skins and the player chose one, or the stage's
  // player has no controller. By the second way the skin may be 0.
  if ((traits.Has(SongTrait::SkinsOnRequest) && SongData::IsSet(song.IsBgskin) && save.skinId != 0) ||
      (heroAnimator && !heroAnimator->hasController() && traits.Has(SongTrait::HeroDressedWhenBare)))
    heroskinbranch(stage, song);

  // 7. A partner placed by the stage's own rule.
  if (mate && framing.partnerWorld) mate->transform()->SetPosition(*framing.partnerWorld);

  // 8. An endlessly rising background.
  if (traits.Has(SongTrait::RisingBackdrop))
    if (GameObject* builds = Child(stage, "builds"))
      engine::TweenPositionY(builds->transform(), kRisingBackdropTop, 1)
          .SetEase(engine::Ease::Linear)
          .SetLoops(-1, engine::LoopType::Restart);

  // 9. The costume change; the bouncing ball.
  if (traits.Has(SongTrait::CostumeChange)) EventShow();
  // Bound here because a ball stage need not have the traits that call NewEventShow; BallShow
  // reads the field later.
  if (traits.Has(SongTrait::BallStage)) Ball = Child(stage, "Ball");

  // 10. The named children, for the songs whose events use them.
  if (traits.Has(SongTrait::OldStyleEvents)) NewEventShow(stage);
  // Runs after EventShow on purpose: where both apply, OtherObj and SelfObj end up as "ot" and
  // "hero", not the children named by the song.
  if (traits.Has(SongTrait::StageScripted)) NewEventShow(stage);

  // 11. The lane-coloured background layer.
  if (GameObject* bgmask = Child(stage, "bgmask")) {
    // The flag and the object are set together, and the else branch clears both, so code that
    // colours the lanes does not reach for the mask of an earlier stage.
    RunState::isbgmask = true;
    RunState::bgaskObj = bgmask;
    bgmask->transform()->localScale = Vec3{1, 1, 1} * CameraSetting::CameraMult;
  } else {
    RunState::isbgmask = false;
    RunState::bgaskObj = {};
  }

  // 12, 13.
  AwakeEvents();
  // Comes after the skins, so a scale from the framing replaces the tenfold scale that
  // heroskinbranch may have set.
  ScenePre(song);
}

// Puts the chosen skin's controller on the partner and lowers the taller skins. The drop is
// relative: skin 6 takes a partner at y -2 to -2.4, and a second call would lower it again, so
// call it once per stage instance. A partner without an animator is left alone.
void BGManager::mateskinbranch(GameObject* Obj, const SongData& /*songdata*/) {
  GameObject* mate = Child(Obj, "mate");
  engine::Animator* animator = AnimatorOf(mate);
  if (!animator) return;
  const int skin = SaveData::Instance().skinMateId;
  animator->SetController(SkinControllers::ChangeSkin(kPartnerSkin, skin, true));
  if (const float drop = PartnerDrop(skin); drop != 0) SetWorldY(mate, mate->transform()->position().y - drop);
}

// Dresses the player and applies what particular skins need. It must follow the partner's step,
// since that one may activate the partner which skin 1 hides here.
void BGManager::heroskinbranch(GameObject* Obj, const SongData& songdata) {
  GameObject* hero = Child(Obj, "hero");
  const int skin = SaveData::Instance().skinId;
  if (engine::Animator* animator = AnimatorOf(hero)) animator->SetController(SkinControllers::ChangeSkin(kPlayerSkin, skin, true));
  if (skin == kSkinWithOwnPartner)
    if (GameObject* mate = Child(Obj, "mate")) mate->SetActive(false);
  if (skin == kTallPlayerSkin && hero) hero->transform()->localScale = kTallPlayerScale;
  const SongTraits traits = SongRules::Of(songdata);
  // Both traits are tested because the second one exempts a song from the push back. The larger
  // scale goes with the greater distance, so both are changed together.
  if (traits.Has(SongTrait::SkinnedBackdropFar) && !traits.Has(SongTrait::BackdropStaysNear))
    if (GameObject* bg = Child(Obj, "bg")) {
      Vec3 p = bg->transform()->position();
      p.z = kBackdropFarZ;
      bg->transform()->SetPosition(p);
      bg->transform()->localScale = kBackdropFarScale;
    }
}

// Binds the children that events address by name. A child the stage lacks leaves its field as it
// was and gives no warning here; the warning comes from the event that tries to use it.
void BGManager::NewEventShow(GameObject* obj) {
  ParentObj = obj;
  const auto bind = [obj](Object& field, std::string_view name) {
    if (GameObject* child = Child(obj, name)) field = child;
  };
  bind(BgObj, "bg");
  bind(MateObj, "mate");
  bind(Mask, "Mask");
  bind(Mask1, "Mask1");
  bind(Mask2, "Mask2");
  bind(Mask3, "Mask3");
  bind(Mask4, "Mask4");
  bind(Mask5, "Mask5");
  bind(word, "Word");
  bind(word2, "Word2");
  bind(CanvasObj, "Canvas");
  bind(Ball, "Ball");
  GameObject* ot = Child(obj, "ot");
  // Assigned even when absent, unlike the names bound above, so OtherObj never keeps pointing at
  // something that is not this stage's "ot". SelfObj is treated the same way below.
  OtherObj = ot;
  rivalfsm = ot ? ot->GetComponent<RivalFSM>() : nullptr;
  if (GameObject* ot1 = Child(obj, "ot1")) {
    OtherObj1 = ot1;
    // The second opponent stays bound for SceneObjMove even when its script is not taken.
    if (!SongRules::Of(songData ? *songData : SongData{}).Has(SongTrait::SecondOpponentUnscripted))
      rivalfsm1 = ot1->GetComponent<RivalFSM>();
  }
  GameObject* hero = Child(obj, "hero");
  SelfObj = hero;
  PlayerFSM = hero ? hero->GetComponent<game::PlayerFSM>() : nullptr;

  const SongTraits traits = SongRules::Of(songData ? *songData : SongData{});
  // The two lists are indexed differently: the opponent's second look is entry 0, while the
  // player's is entry 1, hence the different size checks.
  if (traits.Has(SongTrait::OpensWithSecondLook)) {
    if (engine::Animator* animator = AnimatorOf(ot); animator && rivalfsm && !rivalfsm->OtherEnemys.empty())
      animator->SetController(rivalfsm->OtherEnemys[0]);
    if (engine::Animator* animator = AnimatorOf(hero); animator && PlayerFSM && PlayerFSM->SelfContro.size() > 1)
      animator->SetController(PlayerFSM->SelfContro[1]);
  }
  if (traits.Has(SongTrait::OpponentTransformed))
    if (engine::Animator* animator = AnimatorOf(ot); animator && rivalfsm)
      animator->SetController(Look(rivalfsm->OtherEnemysController, kTransformedOpponent, "opponent controller"));
}

// Queues the rows that count from the stage set-up. Call it after binding, and once per set-up, as
// each call queues every row again.
void BGManager::AwakeEvents() {
  if (songData && SongRules::Of(*songData).Has(SongTrait::CostumeChange)) delyTime();
  if (songData && SongRules::Of(*songData).Has(SongTrait::OldStyleEvents)) ChangeOhterColltor();
}

// Prepares the costume change: records the present looks of both singers, then loads the looks to
// change into. It must run after the skin steps, so that the end of the change brings back a skin
// and not the bare stage look.
void BGManager::EventShow() {
  GameObject* stage = ParentObj.Get();
  if (!stage || !songData) return;
  const SongData& song = *songData;
  const auto bind = [this, stage](Object& field, std::string_view name) {
    if (GameObject* child = Child(stage, name)) field = child;
    else WarnMissing("object", name);
  };
  bind(OtherObj, song.Player2);
  bind(SelfObj, song.Player1);
  bind(Mask, "Mask");
  bind(vignette, "vignette");
  const auto lookOf = [](const Object& object, std::shared_ptr<engine::Sprite>& sprite, Controller& controller) {
    if (engine::SpriteRenderer* renderer = RendererOf(object)) sprite = renderer->sprite;
    if (engine::Animator* animator = AnimatorOf(object)) controller = animator->runtimeAnimatorController();
  };
  // Recorded now, while nothing has been changed yet; Enedevent restores exactly these.
  lookOf(SelfObj, initSelf, initSelfController);
  lookOf(OtherObj, initOther, initOtherController);

  // The costume names are taken from the second row, so a list with fewer than two rows has
  // nothing to load. The song can still start: Startevent skips looks that are null.
  const std::vector<SongData>& rows = EventRows();
  const auto bundle = DataManager::ABDic.find(song.SongScene + "_" + song.Player2);
  if (rows.size() < 2 || bundle == DataManager::ABDic.end() || !bundle->second) {
    WarnMissing("costume change", "the second row or the stage bundle");
    return;
  }
  const SongData& change = rows[1];
  const std::string base = "Assets/Textures/People/" + song.SongScene + "/" + song.Player2 + "/";
  // Loads one person's pair of assets: for the name "ace" these are "ace_assets.png", of which the
  // first sprite is used, and "ace_assets-Generated.controller". Each missing one is reported
  // separately.
  const auto load = [this, &base, &bundle](const std::string& who, std::shared_ptr<engine::Sprite>& sprite,
                                           Controller& controller) {
    const auto sheet = bundle->second->LoadAsset<engine::SpriteSheet>(base + who + "_assets.png");
    if (sheet && !sheet->sprites().empty()) sprite = sheet->sprites().front();
    else WarnMissing("costume sheet", base + who + "_assets.png");
    controller = bundle->second->LoadAsset<const engine::AnimatorController>(base + who + "_assets-Generated.controller");
    if (!controller) WarnMissing("costume controller", base + who + "_assets-Generated.controller");
  };
  load(change.PlayerEnemy, afterOther, afterOtherController);
  load(change.PlayerHero, afterSelf, afterSelfController);
}

// Row times are milliseconds and the delays seconds, so a start of 12000 fires 12 s after this
// call. Rows of other types are ignored here.
void BGManager::delyTime() {
  const std::vector<SongData>& rows = EventRows();
  for (const SongData& row : rows) {
    if (row.eventtype == kCostumeChangeRow) {
      StartRoutine(DelayToInvoke::DelayToInvokeDo([this] { Startevent(); }, row.startTime / 1000));
      StartRoutine(DelayToInvoke::DelayToInvokeDo([this] { Enedevent(); }, row.endTime / 1000));
    } else if (row.eventtype == kVignetteRow) {
      StartRoutine(DelayToInvoke::DelayToInvokeDo([this] { Awakeevent(); }, row.startTime / 1000));
    }
  }
}

// The timeline counts from the stage set-up, as the typed rows do; the vignette is not darkened again.
void BGManager::delyTimeRevieve(double songMs) {
  // Start and end are tested separately: when the revive falls between them, the costume is
  // already on and only its end is queued. If the lead were 3000 ms, a row from 30000 to 40000
  // would lie at 27000 to 37000 on the song clock, and a revive at 30000 would queue just the end,
  // 7 s away.
  for (const SongData& row : EventRows()) {
    if (row.eventtype != kCostumeChangeRow) continue;
    const double start = row.startTime - kSetUpLeadMs, end = row.endTime - kSetUpLeadMs;
    if (start > songMs)
      StartRoutine(DelayToInvoke::DelayToInvokeDo([this] { Startevent(); }, static_cast<float>((start - songMs) / 1000)));
    if (end > songMs)
      StartRoutine(DelayToInvoke::DelayToInvokeDo([this] { Enedevent(); }, static_cast<float>((end - songMs) / 1000)));
  }
}

// Puts on the changed costumes and darkens the mask. Sprite and controller are replaced only if
// they were loaded, so a failed load leaves that part of the person as it was.
void BGManager::Startevent() {
  const auto dress = [](const Object& object, const std::shared_ptr<engine::Sprite>& sprite, const Controller& look) {
    if (engine::SpriteRenderer* renderer = RendererOf(object); renderer && sprite) renderer->sprite = sprite;
    if (engine::Animator* animator = AnimatorOf(object); animator && look) animator->SetController(look);
  };
  dress(SelfObj, afterSelf, afterSelfController);
  dress(OtherObj, afterOther, afterOtherController);
  Tint(Mask, "Mask", kBlack, kCostumeTintSeconds);
  // The tenfold scale belongs to the skin's own drawing; the changed costume replaces that drawing
  // and needs its own scale.
  if (GameObject* self = SelfObj.Get(); self && SaveData::Instance().skinId == kTallPlayerSkin)
    self->transform()->localScale = kTallPlayerChangedScale;
}

// Undoes Startevent. Unlike there, null is written back too, so a person who began without a
// controller ends without one.
void BGManager::Enedevent() {
  const auto dress = [](const Object& object, const std::shared_ptr<engine::Sprite>& sprite, const Controller& look) {
    if (engine::SpriteRenderer* renderer = RendererOf(object)) renderer->sprite = sprite;
    if (engine::Animator* animator = AnimatorOf(object)) animator->SetController(look);
  };
  dress(SelfObj, initSelf, initSelfController);
  dress(OtherObj, initOther, initOtherController);
  // Leaves a light shade on the mask and does not clear it: black with its alpha scaled to 0.3.
  Tint(Mask, "Mask", Times(kBlack, kCostumeEndShade), kCostumeTintSeconds);
  if (GameObject* self = SelfObj.Get(); self && SaveData::Instance().skinId == kTallPlayerSkin)
    self->transform()->localScale = kTallPlayerScale;
}

// Darkens the vignette and leaves it dark; nothing is queued to lift it. The parent is tested
// because the log line names it and a root object has none.
void BGManager::Awakeevent() {
  GameObject* layer = vignette.Get();
  if (!layer) return WarnMissing("object", "vignette");
  engine::Transform* parent = layer->transform()->parent();
  engine::Log::Info("Stage: the vignette under " + (parent ? parent->gameObject()->name() : std::string("nothing")) +
                    " darkens");
  Tint(vignette, "vignette", kBlack, kVignetteSeconds);
}

// Places and scales the player where the song's framing gives values; an unset value keeps what
// the stage or the skin has set.
void BGManager::ScenePre(const SongData& songdata) {
  const StageFraming framing = StageFraming::Of(songdata);
  GameObject* hero = Child(ParentObj.Get(), "hero");
  if (!hero) return;
  if (framing.heroLocal) hero->transform()->localPosition = *framing.heroLocal;
  if (framing.heroScale) hero->transform()->localScale = Vec3{1, 1, 1} * *framing.heroScale;
}

// Starts the movements that go on for the whole song. Each lambda reads the objects when it runs,
// and since the tweens loop without end, calling this twice on one stage would stack them.
void BGManager::SceneObjMove(const SongData& songdata) {
  const SongTraits traits = SongRules::Of(songdata);
  if (traits.Has(SongTrait::OpponentsBob)) {
    StartRoutine(DelayToInvoke::DelayToInvokeDo(
        [this] {
          // Both opponents are needed, as they swing against each other around the first one's
          // height. With that at 2, the second goes to 3.5 while the first goes to 0.5, one second
          // each way.
          GameObject* ot = OtherObj.Get();
          GameObject* ot1 = OtherObj1.Get();
          if (!ot || !ot1) return;
          // Read before either tween starts, so both targets come from the resting height.
          const float y = ot->transform()->localPosition.y;
          engine::TweenLocalPositionY(ot1->transform(), y + kBobHeight, 1)
              .SetEase(engine::Ease::Linear)
              .SetLoops(-1, engine::LoopType::Yoyo);
          engine::TweenLocalPositionY(ot->transform(), y - kBobHeight, 1)
              .SetEase(engine::Ease::Linear)
              .SetLoops(-1, engine::LoopType::Yoyo);
        },
        0.0f));
  }
  if (traits.Has(SongTrait::OpponentCircles)) {
    StartRoutine(DelayToInvoke::DelayToInvokeDo(
        [this] {
          // The second opponent runs the flat ellipse once every 4 s, while the partner sways 1.8
          // units to one side and back, 2 s each way. Either one moves without the other.
          if (GameObject* ot1 = OtherObj1.Get())
            engine::TweenPath(ot1->transform(), CreateEllipsePath(kEllipseA, kEllipseB), kEllipseLapSeconds,
                              {.closed = true, .local = true, .resolution = kPathResolution})
                .SetEase(engine::Ease::Linear)
                .SetLoops(-1, engine::LoopType::Restart);
          if (GameObject* mate = MateObj.Get())
            engine::TweenLocalPositionX(mate->transform(), mate->transform()->localPosition.x + kPartnerSway,
                                        kPartnerSwaySeconds)
                .SetEase(engine::Ease::Linear)
                .SetLoops(-1, engine::LoopType::Yoyo);
        },
        0.0f));
  }
  if (traits.Has(SongTrait::SceneMaskAtStart)) FloatBus::PostNotification(GameSceneEvent::SceneUIMaskStart, this, 0.0f);
}

// Returns points around the origin in the x-z plane, with y at 0. For axes 0.8 and 0.2, point 25
// is at 90 degrees, about (0, 0, 0.2), and point 50 is opposite the start, about (-0.8, 0, 0).
std::vector<Vec3> BGManager::CreateEllipsePath(float semiMajorAxis, float semiMinorAxis) {
  std::vector<Vec3> points(kEllipsePoints);
  for (int i = 0; i < kEllipsePoints; ++i) {
    const double theta = static_cast<double>(i) / (kEllipsePoints - 1) * 2 * std::numbers::pi;
    points[static_cast<std::size_t>(i)] = {semiMajorAxis * static_cast<float>(std::cos(theta)), 0,
                                           semiMinorAxis * static_cast<float>(std::sin(theta))};
  }
  // The sine of a full turn is not exactly 0 in floating point, so the start is copied to close
  // the loop without a gap.
  points.back() = points.front();
  return points;
}

// Brings the mask to the given alpha in 0.3 s; with `back` it then falls to 0 in another 0.1 s,
// otherwise it stays there. A stage without a mask is passed over in silence.
void BGManager::FadeMask(float alpha, bool back) {
  engine::SpriteRenderer* mask = RendererOf(Mask);
  if (!mask) return;
  engine::Sequence fade = engine::Sequence::Create().Append(engine::TweenAlpha(mask, alpha, 0.3f));
  if (back) fade.Append(engine::TweenAlpha(mask, 0, 0.1f));
}

// Changes the opponent under a short half-dark flash. An empty name or "nobody" removes the
// controller instead, unless the song keeps the look; the sprite is not cleared here.
void BGManager::ChangeStartEvent(std::string_view player2) {
  const SongTraits traits = SongRules::Of(songData ? *songData : SongData{});
  engine::Animator* animator = AnimatorOf(OtherObj);
  if (!player2.empty() && player2 != kNobody) {
    FadeMask(0.5f, true);
    // An unregistered name gives a warning, and its null result is still passed on, so the
    // opponent then has no controller.
    if (animator && rivalfsm) animator->SetController(Look(rivalfsm->OtherEnemysController, player2, "opponent controller"));
    if (traits.Has(SongTrait::OpponentSteppedAside)) OtherPostion();
  } else if (!traits.Has(SongTrait::OpponentKeepsLook) && animator) {
    animator->SetController(nullptr);
  }
}

// An empty name means no change. "nohero" removes both controller and sprite, so that nothing is
// animated and nothing is drawn; other names are looked up in the player's registry.
void BGManager::ChangeHerocontro(std::string_view heroname) {
  if (heroname.empty()) return;
  engine::Animator* animator = AnimatorOf(SelfObj);
  if (heroname == kNoHero) {
    if (animator) animator->SetController(nullptr);
    if (engine::SpriteRenderer* sprite = RendererOf(SelfObj)) sprite->sprite = nullptr;
  } else if (animator && PlayerFSM) {
    animator->SetController(Look(PlayerFSM->SelfController, heroname, "player controller"));
  }
}

// Handles removal only: any word but "nomate" is ignored, and a new look for the partner comes
// through ChangeCharacter.
void BGManager::ChangeMatecontro(std::string_view heroname) {
  if (heroname != kNoMate) return;
  if (engine::Animator* animator = AnimatorOf(MateObj)) animator->SetController(nullptr);
  if (engine::SpriteRenderer* sprite = RendererOf(MateObj)) sprite->sprite = nullptr;
}

// Plays the state without setting a pose request, unlike PlayPose, and gives no warning when there
// is no animator.
void BGManager::ChangeHeroAnimator(std::string_view animatorname) {
  if (engine::Animator* animator = AnimatorOf(SelfObj)) animator->Play(animatorname);
}

void BGManager::ChangeOTAnimator(std::string_view animatorname) {
  if (engine::Animator* animator = AnimatorOf(OtherObj)) animator->Play(animatorname);
}

// The pictures are held by the first opponent's script, so without that script this does nothing.
// An unknown name is reported and the present picture stays.
void BGManager::changeBackgroundEvent(std::string_view bgname) {
  engine::SpriteRenderer* bg = RendererOf(BgObj);
  if (!bg || !rivalfsm) return;
  const auto found = rivalfsm->OtherEnemysBgGround.find(bgname);
  if (found == rivalfsm->OtherEnemysBgGround.end()) {
    WarnMissing("background picture", bgname);
    return;
  }
  bg->sprite = found->second;
}

// Finds an object anywhere under the stage, trying the direct lookup first because it is cheaper
// and settles names at the top level. Returns null when there is no stage or no match.
engine::GameObject* BGManager::StageDescendant(std::string_view name) const {
  GameObject* root = ParentObj.Get();
  if (!root) return nullptr;
  if (GameObject* atPath = Child(root, name)) return atPath;
  // Depth-first by name, inactive objects included (the hidden objects are the ones shown).
  std::vector<engine::Transform*> open{root->transform()};
  while (!open.empty()) {
    engine::Transform* t = open.back();
    open.pop_back();
    // Names are tested as the children are pushed, from last to first, so of two siblings with the
    // same name the later one is found. The reverse push makes the first child the next one to be
    // opened.
    for (int i = t->childCount() - 1; i >= 0; --i) {
      engine::Transform* child = t->GetChild(i);
      // An object already destroyed may still hang in the tree; it is skipped together with
      // everything below it.
      if (!child->gameObject()->IsAlive()) continue;
      if (child->gameObject()->name() == name) return child->gameObject();
      open.push_back(child);
    }
  }
  return nullptr;
}

void BGManager::changeAddgroundEvent(std::string_view Objname) {
  engine::Log::Info("Stage: showing " + std::string(Objname));
  MoreHeroShow(Objname);
}

// Only switches objects on; the typed rows that call it have no counterpart here for hiding them
// again.
void BGManager::MoreHeroShow(std::string_view Objname) {
  if (GameObject* shown = StageDescendant(Objname)) shown->SetActive(true);
  else WarnMissing("object", Objname);
}

// The zoom-in first gives the notes to the opponent's side and then asks for the zoom; any other
// name does nothing.
void BGManager::CamerConllor(std::string_view name) {
  if (name == "Add Camera Zoom") {
    SceneBus::PostNotification(GameSceneEvent::Note_Belong_Other, this);
    SceneBus::PostNotification(GameSceneEvent::Camera_Add_box, this);
  } else if (name == "CameraReturn") {
    SceneBus::PostNotification(GameSceneEvent::Camera_Return_box, this);
  }
}

void BGManager::ChangeCamer() { SceneBus::PostNotification(GameSceneEvent::Note_Belong_Other, this); }

// Moves the opponent to its place aside and shifts the background to match. The sideways camera
// movement is switched off as well, since these positions are fixed; the flag is static and
// outlasts this stage object.
void BGManager::OtherPostion() {
  if (GameObject* ot = OtherObj.Get()) {
    ot->transform()->localScale = kAsideOpponentScale;
    ot->transform()->localPosition = kAsideOpponentPosition;
  }
  BGcameraMove::IsLeftRightMove = false;
  if (GameObject* bg = BgObj.Get()) bg->transform()->localPosition = kAsideBackgroundPosition;
}

void BGManager::ChangeBgEvent() { FadeMask(0.6f, true); }

// Covers the stage and leaves it covered, in contrast to ChangeBgEvent, which goes to 0.6 and
// back. The layer is changed before the fade begins.
void BGManager::ChangeBgMaskEvent() {
  engine::SpriteRenderer* mask = RendererOf(Mask);
  if (!mask) return;
  mask->layer = kMaskLayer;
  engine::TweenAlpha(mask, 1, 0.3f);
}

// Fades the mask out without a rise first, for a mask that was left standing.
void BGManager::ChangeBgReturnMaskEvent() { FadeMask(0, false); }

// Accepts exactly "#RRGGBB" and returns it opaque; anything else logs an error and gives white.
// "#BF5600" becomes 191/255, 86/255 and 0, about (0.75, 0.34, 0).
engine::Color BGManager::HexToColor(std::string_view hex) {
  const auto byteAt = [hex](std::size_t at, float& out) {
    unsigned value = 0;
    const char* first = hex.data() + at;
    // The end is compared as well because from_chars stops at the first bad character: "1G" would
    // otherwise pass as 1.
    const auto [end, error] = std::from_chars(first, first + 2, value, 16);
    out = static_cast<float>(value) / 255.0f;
    return error == std::errc() && end == first + 2;
  };
  engine::Color color = engine::Color::White();
  // The length is tested first, so byteAt does not read past the end of a short text.
  if (hex.size() == 7 && hex[0] == '#' && byteAt(1, color.r) && byteAt(3, color.g) && byteAt(5, color.b)) {
    color.a = 1;
    return color;
  }
  engine::Log::Error("Invalid hex color format. Expected format: #RRGGBB");
  return engine::Color::White();
}

// Takes a singer's word or six bare hex digits: "ace" gives "#FF623B" and "FF0000" gives
// "#FF0000". Text that already starts with "#" gets a second one and so comes out as white, with
// an error in the log.
engine::Color BGManager::LyricColor(std::string_view name) {
  std::string_view hex = name;
  for (const auto& [word, named] : kLyricColors)
    if (word == name) hex = named;
  return HexToColor("#" + std::string(hex));
}

// ---- The song's event rows ----

const std::vector<SongData>& BGManager::EventRows() const {
  // Static, so that the returned reference stays valid when there is no song or the song has no
  // rows. Callers may loop over the result without a test.
  static const std::vector<SongData> kNone;
  const std::vector<SongData>* rows = songData ? JsonSong::EventsOf(songData->SongID) : nullptr;
  return rows ? *rows : kNone;
}

// Decides whether the rows are played by name, in one of three ways: bundle songs must also pass
// CheckEvent, chart entries need at least one row, and chart members count even with an empty
// list, for which RunEvent simply queues nothing.
bool BGManager::HasNamedEvents() const {
  if (!songData) return false;
  const SongTraits traits = SongRules::Of(*songData);
  return (traits.Has(SongTrait::BundleEvents) && JsonSong::CheckEvent(*songData)) ||
         traits.Has(SongTrait::ChartMemberEvents) ||
         (traits.Has(SongTrait::ChartEntryEvents) && !EventRows().empty());
}

// Queues one row by its index, not by reference, and fetches the list again when the time comes.
// If the list has become shorter by then, the row is dropped.
void BGManager::ScheduleNamedRow(std::size_t index, double delayMs) {
  StartRoutine(DelayToInvoke::DelayToInvokeDo(
      [this, index] {
        const std::vector<SongData>& rows = EventRows();
        if (index >= rows.size()) return;
        const SongData& row = rows[index];
        StoryEvents(row.startTime, {}, row.assetsName, row.thingname, row.targetname);
      },
      static_cast<float>(delayMs / 1000.0)));
}

// Works like ScheduleNamedRow, index check included, but hands the row to PlayTypedRow.
void BGManager::ScheduleTypedRow(std::size_t index, double delayMs) {
  StartRoutine(DelayToInvoke::DelayToInvokeDo(
      [this, index] {
        const std::vector<SongData>& rows = EventRows();
        if (index < rows.size()) PlayTypedRow(rows[index]);
      },
      static_cast<float>(delayMs / 1000.0)));
}

// Must be called at the sound start, since the row times are used directly as delays: a row at
// 4500 fires 4.5 s later.
void BGManager::RunEvent() {
  const std::vector<SongData>& rows = EventRows();
  for (std::size_t i = 0; i < rows.size(); ++i) ScheduleNamedRow(i, rows[i].startTime);
}

// Rows at or before the revive point are not played again. For the rest the grace time is added to
// the distance: revived at 15000, a row at 20000 fires after 5000 ms plus the grace.
void BGManager::RunEventRevive(double songMs) {
  const std::vector<SongData>& rows = EventRows();
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (songMs < rows[i].startTime) ScheduleNamedRow(i, rows[i].startTime - songMs + kReviveGraceMs);
}

// Called through AwakeEvents during set-up, which is the moment these row times count from.
void BGManager::ChangeOhterColltor() {
  const std::vector<SongData>& rows = EventRows();
  for (std::size_t i = 0; i < rows.size(); ++i) ScheduleTypedRow(i, rows[i].startTime);
}

// The typed rows count from the stage set-up, so on the song clock each falls kSetUpLeadMs before
// its row time: the rows still ahead of the revive point are those, at that distance.
void BGManager::ChangeOhterColltorRevive(double songMs) {
  const std::vector<SongData>& rows = EventRows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Compared on the song clock, and unlike the named rows no grace time is added.
    const double onSongClock = rows[i].startTime - kSetUpLeadMs;
    if (onSongClock > songMs) ScheduleTypedRow(i, onSongClock - songMs);
  }
}

// Runs one typed row. The type is noted for as long as the actions run, so that WarnMissing can
// name the row; each case must end in a break and not a return, or the note would stay set for
// later warnings.
void BGManager::PlayTypedRow(const SongData& row) {
  playingType_ = row.eventtype;
  switch (row.eventtype) {
    // Type 1 may change all three singers, and each method ignores a name that means no change for
    // it. Type 3 below changes the opponent alone.
    case 1:
      ChangeStartEvent(row.PlayerEnemy);
      ChangeHerocontro(row.PlayerHero);
      ChangeMatecontro(row.PlayerMate);
      break;
    case 2:
      // The same cue either leaves the mask fully dark or flashes it, depending on the song.
      if (SongRules::Of(songData ? *songData : SongData{}).Has(SongTrait::MaskStaysOnStageCue)) ChangeBgMaskEvent();
      else ChangeBgEvent();
      break;
    case 3: ChangeStartEvent(row.PlayerEnemy); break;
    case 4: SceneBus::PostNotification(GameSceneEvent::Shake, this); break;
    case 6: changeBackgroundEvent(row.assetsName); break;
    case 7: changeAddgroundEvent(row.assetsName); break;
    case 8: ChangeHeroAnimator(row.assetsName); break;
    case 9: ChangeOTAnimator(row.assetsName); break;
    case 10: ChangeCamer(); break;
    // The object's name is in the player field for this type, where type 7 has it in assetsName.
    case 11: MoreHeroShow(row.PlayerHero); break;
    case 12: CamerConllor(row.assetsName); break;
    default: break;
  }
  playingType_ = kNoTypedRow;
}

// Builds one line that leads back to the chart, such as: Stage: song 12, row of type 6: no
// background picture "roof" on this stage. A typed row is named in preference to an event, and
// outside both only the song is given.
void BGManager::WarnMissing(std::string_view what, std::string_view name) const {
  std::string line = "Stage: song " + (songData ? songData->SongID : std::string("?"));
  if (playingType_ != kNoTypedRow) line += ", row of type " + std::to_string(playingType_);
  else if (!playingEvent_.empty()) line += ", event \"" + std::string(playingEvent_) + "\"";
  line += ": no " + std::string(what) + " \"" + std::string(name) + "\" on this stage";
  engine::Log::Warning(line);
}

// Looks a controller up and warns when it is missing. Callers decide what null means:
// ChangeCharacter keeps the present look, while ChangeStartEvent passes null on and so removes it.
BGManager::Controller BGManager::Look(const ControllerMap& registry, std::string_view name,
                                      std::string_view what) const {
  Controller found = Registered(registry, name);
  if (!found) WarnMissing(what, name);
  return found;
}

// ---- Named rows ----

void BGManager::Tint(const Object& target, std::string_view name, engine::Color to, float seconds) {
  // Changes colour and alpha together and leaves the target that way; Fade below touches the alpha
  // alone.
  if (engine::SpriteRenderer* sprite = RendererOf(target)) engine::TweenColor(sprite, to, seconds);
  else WarnMissing("layer", name);
}

// Runs the two tints in sequence, the second starting when the first ends. The flashes use it to
// reach a colour and then clear it, so both durations count towards the total.
void BGManager::TintTwice(const Object& target, std::string_view name, engine::Color to, float first,
                          engine::Color then, float second) {
  engine::SpriteRenderer* sprite = RendererOf(target);
  if (!sprite) return WarnMissing("layer", name);
  engine::Sequence::Create()
      .Append(engine::TweenColor(sprite, to, first))
      .Append(engine::TweenColor(sprite, then, second));
}

void BGManager::Fade(const Object& target, std::string_view name, float alpha, float seconds) {
  if (engine::SpriteRenderer* sprite = RendererOf(target)) engine::TweenAlpha(sprite, alpha, seconds);
  else WarnMissing("picture", name);
}

// Raises a whole group of interface elements to full and then takes it to 0, so it ends hidden
// whatever its alpha was before.
void BGManager::FadeGroupTwice(GameObject* target, std::string_view name, float first, float second) {
  engine::CanvasGroup* group = target ? target->GetComponent<engine::CanvasGroup>() : nullptr;
  if (!group) return WarnMissing("canvas group", name);
  engine::Sequence::Create().Append(engine::TweenAlpha(group, 1, first)).Append(engine::TweenAlpha(group, 0, second));
}

namespace {

constexpr float kLyricPadding = 16;  // canvas units between the line and the box's rounded ends
constexpr float kLyricMargin = 20;   // the least room left between the box and the screen's edges
constexpr float kLyricShortest = 160;

// A lyric box on a canvas (a middle piece holding the line, then its rounded ends) grows with its
// line; a line wider than the screen allows is drawn smaller, so the box always fits the screen.
void FitLyricBox(engine::Transform* box, engine::Text* line) {
  // With a screen 1080 wide and two ends of 40, the box may be 960 wide. A line of 1200 needs 1232
  // with padding, so it is scaled by 960/1232, about 0.78, in a box of 960; a line of 100 keeps
  // its size in the shortest box, 160.
  engine::RectTransform* middle = box->gameObject()->GetComponent<engine::RectTransform>();
  engine::Transform* canvas = box->parent();
  engine::RectTransform* screen = canvas ? canvas->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
  if (!middle || !screen) return;
  float ends = 0;
  // Child 0 is the line itself, so the widths of the ends are summed from child 1.
  for (int i = 1; i < box->childCount(); ++i)
    if (const auto* end = box->GetChild(i)->gameObject()->GetComponent<engine::RectTransform>()) ends += end->rect().width;
  // Never below the shortest width, because std::clamp further down needs its lower bound not to
  // exceed the upper one.
  const float widest = std::max(kLyricShortest, screen->rect().width - ends - 2 * kLyricMargin);
  const float wanted = line->preferredSize().x + 2 * kLyricPadding;
  const float scale = wanted > widest ? widest / wanted : 1;
  line->transform()->localScale = {scale, scale, 1};
  middle->SetSizeDelta({std::clamp(wanted, kLyricShortest, widest), middle->sizeDelta().y});
}

}  // namespace

// Shows a line in a lyric box, or hides the box when the text is empty. The text object must be
// the first child of the box's first child; it may be a canvas text, whose box is then resized, or
// a world text, which is only filled.
void BGManager::ShowLyric(const Object& box, std::string_view name, std::string_view text, std::string_view colour) {
  GameObject* shown = box.Get();
  if (!shown) return WarnMissing("lyric box", name);
  shown->SetActive(true);
  engine::Transform* inner = shown->transform()->childCount() > 0 ? shown->transform()->GetChild(0) : nullptr;
  GameObject* line = inner && inner->childCount() > 0 ? inner->GetChild(0)->gameObject() : nullptr;
  engine::Text* uiText = line ? line->GetComponent<engine::Text>() : nullptr;
  engine::TextRenderer* worldText = line ? line->GetComponent<engine::TextRenderer>() : nullptr;
  if (uiText) {
    // The text is set before the box is fitted, because its preferred size is what gets measured.
    uiText->SetText(text);
    FitLyricBox(inner, uiText);
  } else if (worldText) {
    worldText->SetText(text);
  } else {
    WarnMissing("lyric text under", name);
  }
  if (text.empty()) shown->SetActive(false);
  // No colour given means that the line keeps the colour of the one before.
  if (colour.empty()) return;
  const engine::Color c = LyricColor(colour);
  if (uiText) uiText->color = c;
  if (worldText) worldText->color = c;
}

// Swaps the controller of the person named by number or word; the spellings must match exactly,
// and an unknown person is ignored. An unregistered controller leaves the present look in place.
void BGManager::ChangeCharacter(std::string_view who, std::string_view controller) {
  if (who == "0" || who == "Hero") {
    engine::Animator* animator = AnimatorOf(SelfObj);
    if (!animator || !PlayerFSM) return WarnMissing("player", "hero");
    if (Controller look = Look(PlayerFSM->SelfController, controller, "player controller")) animator->SetController(look);
  } else if (who == "1" || who == "rival" || who == "Rival") {
    engine::Animator* animator = AnimatorOf(OtherObj);
    if (!animator || !rivalfsm) return WarnMissing("opponent", "ot");
    // Uses Registered and not Look, so a name unknown for the opponent passes without a warning.
    if (Controller look = Registered(rivalfsm->OtherEnemysController, controller)) animator->SetController(look);
  } else if (who == "2" || who == "Mate" || who == "mate") {
    engine::Animator* animator = AnimatorOf(MateObj);
    if (!animator || !rivalfsm) return WarnMissing("partner", "mate");
    if (Controller look = Look(rivalfsm->OtherMateController, controller, "partner controller")) animator->SetController(look);
  }
}

// Restarts the named state from its beginning. For the two singers a request number is set as
// well, so that their own animation logic does not replace the pose; the partner has no such
// number here.
void BGManager::PlayPose(std::string_view state, std::string_view who) {
  if (who == "Hero" || who == "hero") {
    Hero_Anmition::Self_AnmiType = kPlayerPoseRequest;
    if (engine::Animator* animator = AnimatorOf(SelfObj)) animator->Play(state, 0, 0);
    else WarnMissing("player", "hero");
  } else if (who == "Rival" || who == "rival") {
    Rival_Anmition::Other_AnmiType = kOpponentPoseRequest;
    if (engine::Animator* animator = AnimatorOf(OtherObj)) animator->Play(state, 0, 0);
    else WarnMissing("opponent", "ot");
  } else if (who == "Mate" || who == "mate" || who == "2") {
    GameObject* mate = MateObj.Get();
    engine::Animator* animator = AnimatorOf(mate);
    if (!animator) return WarnMissing("partner", "mate");
    animator->Play(state, 0, 0);
    // Only the exact word "Mate" goes on to the entrance; "mate" and "2" just play the pose. In
    // songs with the cue, "anim1" makes the partner appear and "anim2" moves it to the framing's
    // place, if there is one.
    if (who != "Mate" || !songData || !SongRules::Of(*songData).Has(SongTrait::PartnerEntersOnCue)) return;
    if (state == "anim1") mate->SetActive(true);
    if (const auto place = StageFraming::Of(*songData).partnerCueLocal; state == "anim2" && place)
      mate->transform()->localPosition = *place;
  }
}

// The black layer "VideoMask" (holding the player) covers the stage and "Quad", kept fitted to the
// view while it shows, shows the frame. A part missing is a warning and nothing changes, so the stage is never blacked
// out without a video.
void BGManager::StartVideo(std::string_view which, std::string_view put) {
  // `put` chooses the direction: "0" starts the clip, and anything else, empty text included, puts
  // the video away.
  GameObject* stage = ParentObj.Get();
  GameObject* mask = Child(stage, "VideoMask");
  GameObject* quad = Child(stage, "Quad");
  if (put != "0") {
    // The flash takes 0.3 s to black and 0.3 s to clear, while the player and the picture are
    // hidden at once. Hiding the quad also ends its KeepInView routine.
    TintTwice(Mask, "Mask", kBlack, kVideoAwaySeconds, Times(kBlack, 0), kVideoAwaySeconds);
    if (mask) mask->SetActive(false);
    else WarnMissing("object", "VideoMask");
    if (quad) quad->SetActive(false);
    else WarnMissing("object", "Quad");
    return;
  }
  // All the parts are checked before the first change is made; a new check belongs above the line
  // that sets the clip.
  if (!mask) return WarnMissing("object", "VideoMask");
  if (!quad) return WarnMissing("object", "Quad");
  auto* player = mask->GetComponent<engine::VideoPlayer>();
  if (!player) return WarnMissing("video player on", "VideoMask");
  auto* screen = quad->GetComponent<engine::SpriteRenderer>();
  if (!screen) return WarnMissing("renderer on", "Quad");
  const StoryData* story = stage->GetComponent<StoryData>();
  // Only two clips can be chosen: "0" takes the first and every other text the second.
  const std::size_t index = which == "0" ? 0 : 1;
  const StoryData::Clip* clip = story && index < story->MidvideoClips.size() ? &story->MidvideoClips[index] : nullptr;
  if (!clip || !clip->clip)
    return WarnMissing("video clip", clip ? clip->name : "MidvideoClips " + std::to_string(index) + " of StoryData");
  player->SetClip(clip->clip);
  player->clipName = clip->name;
  mask->SetActive(true);
  quad->SetActive(true);
  // Without this, the routine of an earlier clip would find the quad active and go on fitting it
  // to the old clip's proportions.
  if (engine::Routines::IsRunning(videoInView_)) StopRoutine(videoInView_);
  videoInView_ = StartRoutine(KeepInView(quad, clip->clip));
  // The renderer needs both the video material and the player as its picture source to show the
  // frames.
  screen->material = engine::Materials::kVideo;
  screen->pictureSource = player;
  player->Play();
}

// Plays one named event: t2 is the name, matched exactly, and t3 and t4 are its values as text.
// Names not listed here go to StoryPlayer.
void BGManager::StoryEvents(float /*time*/, std::string_view /*t1*/, std::string_view t2, std::string_view t3,
                            std::string_view t4) {
  engine::Log::Info("Stage event: " + std::string(t2));
  // Noted for WarnMissing. Every way out must pass ClearPlaying, or a later warning would name
  // this event.
  playingEvent_ = t2;
  const SongTraits traits = SongRules::Of(songData ? *songData : SongData{});
  const auto hud = [this](float opacity) { FloatBus::PostNotification(GameSceneEvent::HudFade, this, opacity); };
  const engine::Color clearBlack = Times(kBlack, 0), clearWhite = Times(kWhite, 0);
  if (t2 == "Change Character") {
    ChangeCharacter(t3, t4);
  } else if (t2 == "Play Animation") {
    // The values are in the other order here than for "Change Character": first the pose, then the
    // person.
    PlayPose(t3, t4);
  } else if (t2 == "Add Camera Zoom") {
    // Songs that hold their zoom, and events without values, get the fixed step of 0.1. If only
    // the second value is given, nothing happens.
    if (traits.Has(SongTrait::ZoomCuesHoldZoom) || (t3.empty() && t4.empty()))
      FloatBus::PostNotification(GameSceneEvent::Camera_Add_null, this, 0.1f);
    else if (!t3.empty())
      FloatBus::PostNotification(GameSceneEvent::Camera_Add, this, Number(t3));
  } else if (t2 == "Extra Cam Zoom") {
    // Without a value a fixed 0.1 is posted. A positive one is doubled, so "0.05" adds 0.1; zero,
    // a negative number or text that does not parse sends the camera back.
    if (t3.empty()) FloatBus::PostNotification(GameSceneEvent::Camera_Extra, this, 0.1f);
    else if (const float zoom = Number(t3); zoom > 0) FloatBus::PostNotification(GameSceneEvent::Camera_Add, this, 2 * zoom);
    else SceneBus::PostNotification(GameSceneEvent::Camera_Return, this);
  } else if (t2 == "Set Cam Zoom") {
    // Unless the song treats this as a zoom cue, it is a blackout: the mask goes black over the
    // first value's seconds and clears over the second's.
    if (traits.Has(SongTrait::ZoomSetCuesZoom)) FloatBus::PostNotification(GameSceneEvent::Camera_Add_null, this, 0.1f);
    else TintTwice(Mask, "Mask", kBlack, Number(t3), clearBlack, Number(t4));
  } else if (t2 == "Screen Shake") {
    SceneBus::PostNotification(GameSceneEvent::Shake, this);
  } else if (t2 == "Reactor Beep") {
    SceneBus::PostNotification(GameSceneEvent::ReactorBeep, this);
  } else if (t2 == "HUD Fade") {
    // The three HUD events disagree on their values: "0" posts opacity 1 here, but 0 for "HideUI"
    // and "Ocultar HUD". Do not merge them.
    if (t3 == "0") hud(1);
    else if (t3 == "1") hud(0);
  } else if (t2 == "HideUI") {
    if (t3 == "0") hud(0);
    else if (t3 == "1") hud(1);
  } else if (t2 == "Ocultar HUD") {
    if (t3 == "0") hud(0);
    else if (t3 == "2") hud(1);
  } else if (t2 == "Hide Hud") {
    // The early return clears the event note itself. For "1" the singers and the mask go to alpha
    // 0.1 over 14 s, while the second mask goes on darkening until 18 s.
    if (t3 != "1") return ClearPlaying();
    hud(0);
    Fade(OtherObj, "ot", 0.1f, 14);
    Fade(MateObj, "mate", 0.1f, 14);
    Fade(SelfObj, "hero", 0.1f, 14);
    Fade(Mask, "Mask", 0.1f, 14);
    Tint(Mask2, "Mask2", kBlack, 18);
  } else if (t2 == "Lyrics") {
    ShowLyric(word, "Word", t3, t4);
  } else if (t2 == "Second Lyric Line") {
    ShowLyric(word2, "Word2", t3, t4);
  } else if (t2 == "Clear Lyrics" || t2 == "Fade Lyrics") {
    // Both lines go together, and a stage without lyric boxes gives no warning, as there is
    // nothing to clear.
    if (GameObject* w = word.Get()) w->SetActive(false);
    if (GameObject* w = word2.Get()) w->SetActive(false);
  } else if (t2 == "subtitules2") {
    // The earlier timer must go first: a 5 s line followed 3 s later by a new one would otherwise
    // hide the new line after only 2 s.
    if (engine::Routines::IsRunning(subtitleRoutine)) StopRoutine(subtitleRoutine);
    ShowLyric(word, "Word", t3, {});
    // ShowLyric hides the box for an empty text; here it stays up until the timer ends.
    if (GameObject* box = word.Get()) box->SetActive(true);
    subtitleRoutine = StartRoutine(DelayToInvoke::DelayToInvokeDo(
        [this] {
          if (GameObject* w = word.Get()) w->SetActive(false);
        },
        Number(t4)));
  } else if (t2 == "flash") {
    TintTwice(Mask, "Mask", Times(kWhite, 0.7f), 0.2f, clearWhite, 0.2f);
  } else if (t2 == "Flash Camera") {
    TintTwice(Mask, "Mask", kWhite, 0.5f, clearWhite, 0.5f);
  } else if (t2 == "Flashes Camera") {
    // The one value is used for both halves, so "0.5" makes a flash of one second.
    TintTwice(Mask, "Mask", kWhite, Number(t3), clearWhite, Number(t3));
  } else if (t2 == "Black flash") {
    // Black comes almost at once and then clears over the given seconds. With "1000" it hardly
    // clears during a song, which makes it a lasting blackout, and the HUD is hidden along with
    // it.
    TintTwice(Mask, "Mask", kBlack, 0.01f, clearBlack, Number(t3));
    if (t3 == "1000") hud(0);
  } else if (t2 == "Light") {
    if (traits.Has(SongTrait::LightOnFirstLayer)) TintTwice(Mask1, "Mask1", kWhite, 0.1f, clearWhite, 0.2f);
    else TintTwice(Mask, "Mask", kWhite, 0.01f, clearWhite, Number(t3));
  } else if (t2 == "Game Flash") {
    // Flashes the whole canvas group, while "Image Flash" below flashes one child of the canvas,
    // named by the first value, with the rise time taken from the second.
    FadeGroupTwice(CanvasObj.Get(), "Canvas", 0.3f, 0.1f);
  } else if (t2 == "Image Flash") {
    GameObject* canvas = CanvasObj.Get();
    FadeGroupTwice(Child(canvas, t3), t3, Number(t4), 0.1f);
  } else if (t2 == "Pulse Lights") {
    // "4" dims the scene by fading the background out under a mask of 0.4, and "0" restores both;
    // other numbers are ignored.
    if (t3 == "4") {
      Fade(Mask, "Mask", 0.4f, 1);
      Fade(BgObj, "bg", 0, 1);
    } else if (t3 == "0") {
      Fade(Mask, "Mask", 0, 1);
      Fade(BgObj, "bg", 1, 1);
    }
  } else if (t2 == "Victory Darkness") {
    if (t3 == "on") Tint(Mask, "Mask", kBlack, 0.2f);
    else if (t3 == "off" || t3.empty()) Tint(Mask, "Mask", clearBlack, 0.2f);
  } else if (t2 == "BlackMaskScene") {
    Fade(Mask, "Mask", 1, 0.5f);
  } else if (t2 == "StartVideo") {
    StartVideo(t3, t4);
  } else {
    StoryPlayer::Play(*this, t2, t3, t4);  // the song-specific scripts
  }
  ClearPlaying();
}

void BGManager::ClearPlaying() { playingEvent_ = {}; }

// ---- The songs' per-frame stage effects ----

void BGManager::LateUpdate() {
  // The rise with health stands before the play test, so it also works while the song is not
  // running; the shows below need both play and movement.
  if (!songData) return;
  if (GameDataUI::otherValue < kHealthNotKnown && BigBox::ISMOVE && traits_.Has(SongTrait::OpponentRisesWithHealth)) {
    const float health = GameDataUI::otherValue;
    // A new tween starts only when the health has changed, or once for a new stage; otherwise
    // every frame would restart the one-second move.
    if (GameObject* ot = Child(ParentObj.Get(), "ot"); ot && (health != nowvalue || !risenOnce_)) {
      engine::TweenPositionY(ot->transform(), (health - kEvenHealth) * kRiseSpan, kRiseSeconds);
      nowvalue = health;
      risenOnce_ = true;
    }
  }
  if (!RunState::IsPlay || !BigBox::ISMOVE) return;
  if (traits_.Has(SongTrait::ShowTimeDarkening)) OtherShowTime();
  // The red light waits for the middle of the instrumental track: with a clip of 120 s it starts
  // once the song time passes 60000 ms. With no track or clip it does not start.
  if (traits_.Has(SongTrait::RedLightShow) && StartRedLight && !reviving_) {
    const engine::AudioSource* track = RunState::Music() ? RunState::Music()->InstrumentalTrack() : nullptr;
    const double halfMs = track && track->clip() ? track->clip()->length() * 1000 / 2 : 0;
    if (track && track->clip() && RunState::SongTimeMs() > halfMs) RedLightShow();
  }
  // Shares its latch with the red light, so whichever show starts first keeps the other from
  // starting.
  if (traits_.Has(SongTrait::BallStage) && StartRedLight && !reviving_) BallShow();
}

// Starts the endless double pulse on the "Mask" under the director itself, not the one of the
// stage. One round takes 0.3 + 0.1 + 0.3 + 0.1, that is 0.8 s.
void BGManager::RedLightShow() {
  // Cleared before the lookup, so a missing layer is reported once and not in every frame.
  StartRedLight = false;
  engine::SpriteRenderer* light = RendererOf(Object(Child(gameObject(), "Mask")));
  if (!light) return WarnMissing("light layer", "Mask");
  redLight_ = engine::Sequence::Create()
                  .Append(engine::TweenAlpha(light, kRedLightAlpha, kRedLightIn))
                  .Append(engine::TweenAlpha(light, 0, kRedLightOut))
                  .Append(engine::TweenAlpha(light, kRedLightAlpha, kRedLightIn))
                  .Append(engine::TweenAlpha(light, 0, kRedLightOut))
                  .SetDelay(kRedLightDelay)
                  .SetLoops(-1);
}

// Pulses the ball between its own scale and 0.43, 0.05 s each way, until StopShows kills the
// tween. The latch is cleared first, as in RedLightShow.
void BGManager::BallShow() {
  StartRedLight = false;
  GameObject* ball = Ball.Get();
  if (!ball) return WarnMissing("object", "Ball");
  ballShow_ = engine::TweenLocalScale(ball->transform(), kBallScale, kBallSeconds)
                  .SetDelay(kBallDelay)
                  .SetLoops(-1, engine::LoopType::Yoyo);
}

void BGManager::StopShows() {
  // Must be asked before the kills, which end both shows. The latch is set only if a show was
  // running, so one that found no layer is not tried again.
  if (redLight_.IsActive() || ballShow_.IsActive()) StartRedLight = true;
  redLight_.Kill();
  ballShow_.Kill();
}

// Called when a tint has finished, so the rest of 4 s comes on top of the tint's 0.5 s.
void BGManager::EndShowTimeLater() {
  StartRoutine(DelayToInvoke::DelayToInvokeDo([this] { ShowTime = false; }, kShowTimeRest));
}

// Called every frame during play; ShowTime makes each show start once within its window. It stays
// set after the finale, as no show follows.
void BGManager::OtherShowTime() {
  if (ShowTime) return;
  const double at = RunState::SongTimeMs();
  const bool first = at > kFirstShowFrom && at < kFirstShowTo, second = at > kSecondShowFrom && at < kSecondShowTo;
  const bool finale = at > kFinaleShowFrom && at < kFinaleShowTo;
  if (!first && !second && !finale) return;
  GameObject* layer = Child(ParentObj.Get(), "BlackLayer");
  engine::SpriteRenderer* black = layer ? layer->GetComponent<engine::SpriteRenderer>() : nullptr;
  // Set before the layer is tested, so a stage without the layer warns once and not in every frame
  // of the window.
  ShowTime = true;
  if (!black) return WarnMissing("layer", "BlackLayer");
  // The finale goes black for 0.5 s, waits 1 s and clears in 0.5 s. After these 2 s the opponent
  // takes its pose and the notes pass to its side.
  if (finale) {
    engine::Sequence::Create()
        .Append(engine::TweenColor(black, kBlack, kShowTintSeconds))
        .AppendInterval(kShowFinalePause)
        .Append(engine::TweenColor(black, engine::Color::Clear(), kShowTintSeconds))
        .AppendCallback([this] {
          Rival_Anmition::Other_AnmiType = kOpponentShowPose;
          SceneBus::PostNotification(GameSceneEvent::Note_Belong_Other, this);
        });
    return;
  }
  // The first window goes to black and the second back to clear, so the stage stays dark between
  // them.
  engine::TweenColor(black, first ? kBlack : engine::Color::Clear(), kShowTintSeconds)
      .OnComplete([this] { EndShowTimeLater(); });
}

}  // namespace game
