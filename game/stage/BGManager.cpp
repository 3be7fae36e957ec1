#include "game/stage/BGManager.h"

#include <charconv>
#include <cmath>
#include <numbers>

#include "engine/anim/Animator.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"
#include "engine/render/RenderTweens.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TransformTweens.h"
#include "game/content/DataManager.h"
#include "game/content/SaveData.h"
#include "game/content/SkinControllers.h"
#include "game/content/SongRules.h"
#include "game/content/StageFraming.h"
#include "game/core/DelayToInvoke.h"
#include "game/core/EventManager.h"
#include "game/core/RunState.h"
#include "game/play/AnimationRequests.h"
#include "game/play/CameraSetting.h"
#include "game/play/GameDataUI.h"
#include "game/stage/BGcameraMove.h"

namespace game {

namespace {

using SceneBus = EventManager<GameSceneEvent>;
using FloatBus = EventManager<GameSceneEvent, float>;
using SongBus = EventManager<MainSceneEvent, std::shared_ptr<SongData>>;
using engine::GameObject;
using engine::Vec3;

constexpr std::string_view kBuiltInStages = "Prefab/Scene/";
constexpr float kCameraZ = -10;
constexpr float kHealthNotKnown = 4;
constexpr float kHudFadeDelay = 0.2f;
constexpr int kPlayerSkin = 0, kPartnerSkin = 1;
constexpr int kSkinWithOwnPartner = 1;   // the player skin that brings its own partner
constexpr int kTallPlayerSkin = 10;      // drawn at ten times the stage's scale
constexpr Vec3 kTallPlayerScale{10, 10, 1};
constexpr float kBackdropFarZ = 50;
constexpr Vec3 kBackdropFarScale{5, 5, 1};
constexpr float kRisingBackdropTop = 50;
constexpr int kIdleAfterStart = 9;  // the player's pose request back to idle
constexpr float kBobHeight = 1.5f;
constexpr float kEllipseA = 0.8f, kEllipseB = 0.2f;
constexpr float kEllipseLapSeconds = 4;
constexpr float kPartnerSway = 1.8f, kPartnerSwaySeconds = 2;
constexpr int kEllipsePoints = 101;
constexpr int kPathResolution = 10;
constexpr int kMaskLayer = 4;
constexpr std::string_view kNobody = "nobody";
constexpr std::string_view kNoHero = "nohero";
constexpr std::string_view kNoMate = "nomate";
constexpr std::string_view kTransformedOpponent = "SmokerTrans";
constexpr Vec3 kAsideOpponentScale{0.5f, 0.5f, 0.5f};
constexpr Vec3 kAsideOpponentPosition{1.07f, -4.4f, -1};
constexpr Vec3 kAsideBackgroundPosition{1, -2.19f, 2};

// The partner skins drawn taller than the stage's partner stand lower by this much.
float PartnerDrop(int skinMateId) {
  if (skinMateId == 6) return 0.4f;
  if (skinMateId == 5 || skinMateId == 2) return 0.2f;
  return 0;
}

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

// The controller registered under `name`, or null (with a warning naming the registry).
BGManager::Controller Registered(const ControllerMap& registry, std::string_view name, std::string_view what) {
  const auto found = registry.find(name);
  if (found != registry.end()) return found->second;
  engine::Log::Warning("Stage: no " + std::string(what) + " controller \"" + std::string(name) + "\" on this stage");
  return nullptr;
}

void SetWorldY(GameObject* object, float y) {
  Vec3 p = object->transform()->position();
  p.y = y;
  object->transform()->SetPosition(p);
}

}  // namespace

void BGManager::Awake() {
  SongBus::AddListener(MainSceneEvent::ToGame, this,
                       [this](engine::Component*, const std::shared_ptr<SongData>& song) { OnToGame(song); });
  SceneBus::AddListener(GameSceneEvent::LoginNote, this, [](engine::Component*) {});
  SceneBus::AddListener(GameSceneEvent::Revive, this, [this](engine::Component*) { StopAllRoutines(); });
  SceneBus::AddListener(GameSceneEvent::AgainGame, this, [this](engine::Component*) { StopAllRoutines(); });
  GameDataUI::otherValue = kHealthNotKnown;
  StartRedLight = true;
}

void BGManager::OnEnable() {
  RunState::StageDirector = this;
  ShowTime = false;
}

void BGManager::OnToGame(const std::shared_ptr<SongData>& song) {
  if (!song) return;
  const SongTraits traits = SongRules::Of(*song);
  if (traits.Has(SongTrait::HeroStartPose)) {
    StartRoutine(DelayToInvoke::DelayToInvokeDo(
        [this] {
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

void BGManager::AddBg(const std::shared_ptr<SongData>& songdata) {
  if (!songdata) return;
  songData = songdata;
  const SongData& song = *songdata;
  const SongTraits traits = SongRules::Of(song);
  const StageFraming framing = StageFraming::Of(song);

  // 1. The stage camera.
  if (GameObject* cameraObject = GameObject::Find("BGCamera")) {
    cameraObject->transform()->SetPosition({transform()->position().x, framing.cameraY, kCameraZ});
    if (auto* camera = cameraObject->GetComponent<engine::Camera>(); camera && framing.orthographicSize)
      camera->orthographicSize = *framing.orthographicSize;
  }

  // 2. The stage asset, built in or from the song's stage bundle.
  const std::string name = song.SongScene + "_" + song.Player2;
  std::shared_ptr<engine::Prefab> prefab;
  if (traits.Has(SongTrait::BuiltInStage)) {
    prefab = engine::Prefab::Load(std::string(kBuiltInStages) + name);
  } else if (const auto bundle = DataManager::ABDic.find(name); bundle != DataManager::ABDic.end() && bundle->second) {
    prefab = bundle->second->LoadAsset<engine::Prefab>(name);
  }
  if (!prefab) {
    engine::Log::Error("Stage: the stage \"" + name + "\" is not loaded; the song plays without it");
    return;
  }
  if (engine::Preferences* store = engine::Preferences::Current()) store->SetString("NowPrefab", name);

  // 3. Instanced under the director, in place of the stage of an earlier run.
  if (GameObject* earlier = ParentObj.Get()) engine::Object::Destroy(earlier);
  GameObject* stage = prefab->Instantiate(transform());
  if (!stage) return;
  ParentObj = stage;
  RunState::CurModeScene = stage;

  // 4. Where the stage and its opponent stand.
  if (framing.stageLocal) stage->transform()->localPosition = *framing.stageLocal;
  if (GameObject* ot = Child(stage, "ot"); ot && framing.opponentLocalY)
    ot->transform()->localPosition.y = *framing.opponentLocalY;

  // 5. The partner's skin: the first rule that applies.
  const SaveData& save = SaveData::Instance();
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
  if (traits.Has(SongTrait::BallStage)) Ball = Child(stage, "Ball");

  // 10. The named children, for the songs whose events use them.
  if (traits.Has(SongTrait::OldStyleEvents)) NewEventShow(stage);
  if (traits.Has(SongTrait::StageScripted)) NewEventShow(stage);

  // 11. The lane-coloured background layer.
  if (GameObject* bgmask = Child(stage, "bgmask")) {
    RunState::isbgmask = true;
    RunState::bgaskObj = bgmask;
    bgmask->transform()->localScale = Vec3{1, 1, 1} * CameraSetting::CameraMult;
  } else {
    RunState::isbgmask = false;
    RunState::bgaskObj = {};
  }

  // 12, 13.
  AwakeEvents();
  ScenePre(song);
}

void BGManager::mateskinbranch(GameObject* Obj, const SongData& /*songdata*/) {
  GameObject* mate = Child(Obj, "mate");
  engine::Animator* animator = AnimatorOf(mate);
  if (!animator) return;
  const int skin = SaveData::Instance().skinMateId;
  animator->SetController(SkinControllers::ChangeSkin(kPartnerSkin, skin, true));
  if (const float drop = PartnerDrop(skin); drop != 0) SetWorldY(mate, mate->transform()->position().y - drop);
}

void BGManager::heroskinbranch(GameObject* Obj, const SongData& songdata) {
  GameObject* hero = Child(Obj, "hero");
  const int skin = SaveData::Instance().skinId;
  if (engine::Animator* animator = AnimatorOf(hero)) animator->SetController(SkinControllers::ChangeSkin(kPlayerSkin, skin, true));
  if (skin == kSkinWithOwnPartner)
    if (GameObject* mate = Child(Obj, "mate")) mate->SetActive(false);
  if (skin == kTallPlayerSkin && hero) hero->transform()->localScale = kTallPlayerScale;
  const SongTraits traits = SongRules::Of(songdata);
  if (traits.Has(SongTrait::SkinnedBackdropFar) && !traits.Has(SongTrait::BackdropStaysNear))
    if (GameObject* bg = Child(Obj, "bg")) {
      Vec3 p = bg->transform()->position();
      p.z = kBackdropFarZ;
      bg->transform()->SetPosition(p);
      bg->transform()->localScale = kBackdropFarScale;
    }
}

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
  OtherObj = ot;
  rivalfsm = ot ? ot->GetComponent<RivalFSM>() : nullptr;
  if (GameObject* ot1 = Child(obj, "ot1")) {
    OtherObj1 = ot1;
    if (!SongRules::Of(songData ? *songData : SongData{}).Has(SongTrait::SecondOpponentUnscripted))
      rivalfsm1 = ot1->GetComponent<RivalFSM>();
  }
  GameObject* hero = Child(obj, "hero");
  SelfObj = hero;
  PlayerFSM = hero ? hero->GetComponent<game::PlayerFSM>() : nullptr;

  const SongTraits traits = SongRules::Of(songData ? *songData : SongData{});
  if (traits.Has(SongTrait::OpensWithSecondLook)) {
    if (engine::Animator* animator = AnimatorOf(ot); animator && rivalfsm && !rivalfsm->OtherEnemys.empty())
      animator->SetController(rivalfsm->OtherEnemys[0]);
    if (engine::Animator* animator = AnimatorOf(hero); animator && PlayerFSM && PlayerFSM->SelfContro.size() > 1)
      animator->SetController(PlayerFSM->SelfContro[1]);
  }
  if (traits.Has(SongTrait::OpponentTransformed))
    if (engine::Animator* animator = AnimatorOf(ot); animator && rivalfsm)
      animator->SetController(Registered(rivalfsm->OtherEnemysController, kTransformedOpponent, "opponent"));
}

// The scheduling of the stage's timed events is added with the scripted events.
void BGManager::AwakeEvents() {}

// The costume change is prepared with the scripted events.
void BGManager::EventShow() {}

void BGManager::ScenePre(const SongData& songdata) {
  const StageFraming framing = StageFraming::Of(songdata);
  GameObject* hero = Child(ParentObj.Get(), "hero");
  if (!hero) return;
  if (framing.heroLocal) hero->transform()->localPosition = *framing.heroLocal;
  if (framing.heroScale) hero->transform()->localScale = Vec3{1, 1, 1} * *framing.heroScale;
}

void BGManager::SceneObjMove(const SongData& songdata) {
  const SongTraits traits = SongRules::Of(songdata);
  if (traits.Has(SongTrait::OpponentsBob)) {
    StartRoutine(DelayToInvoke::DelayToInvokeDo(
        [this] {
          GameObject* ot = OtherObj.Get();
          GameObject* ot1 = OtherObj1.Get();
          if (!ot || !ot1) return;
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

std::vector<Vec3> BGManager::CreateEllipsePath(float semiMajorAxis, float semiMinorAxis) {
  std::vector<Vec3> points(kEllipsePoints);
  for (int i = 0; i < kEllipsePoints; ++i) {
    const double theta = static_cast<double>(i) / (kEllipsePoints - 1) * 2 * std::numbers::pi;
    points[static_cast<std::size_t>(i)] = {semiMajorAxis * static_cast<float>(std::cos(theta)), 0,
                                           semiMinorAxis * static_cast<float>(std::sin(theta))};
  }
  points.back() = points.front();
  return points;
}

void BGManager::FadeMask(float alpha, bool back) {
  engine::SpriteRenderer* mask = RendererOf(Mask);
  if (!mask) return;
  engine::Sequence fade = engine::Sequence::Create().Append(engine::TweenAlpha(mask, alpha, 0.3f));
  if (back) fade.Append(engine::TweenAlpha(mask, 0, 0.1f));
}

void BGManager::ChangeStartEvent(std::string_view player2) {
  const SongTraits traits = SongRules::Of(songData ? *songData : SongData{});
  engine::Animator* animator = AnimatorOf(OtherObj);
  if (!player2.empty() && player2 != kNobody) {
    FadeMask(0.5f, true);
    if (animator && rivalfsm) animator->SetController(Registered(rivalfsm->OtherEnemysController, player2, "opponent"));
    if (traits.Has(SongTrait::OpponentSteppedAside)) OtherPostion();
  } else if (!traits.Has(SongTrait::OpponentKeepsLook) && animator) {
    animator->SetController(nullptr);
  }
}

void BGManager::ChangeHerocontro(std::string_view heroname) {
  if (heroname.empty()) return;
  engine::Animator* animator = AnimatorOf(SelfObj);
  if (heroname == kNoHero) {
    if (animator) animator->SetController(nullptr);
    if (engine::SpriteRenderer* sprite = RendererOf(SelfObj)) sprite->sprite = nullptr;
  } else if (animator && PlayerFSM) {
    animator->SetController(Registered(PlayerFSM->SelfController, heroname, "player"));
  }
}

void BGManager::ChangeMatecontro(std::string_view heroname) {
  if (heroname != kNoMate) return;
  if (engine::Animator* animator = AnimatorOf(MateObj)) animator->SetController(nullptr);
  if (engine::SpriteRenderer* sprite = RendererOf(MateObj)) sprite->sprite = nullptr;
}

void BGManager::ChangeHeroAnimator(std::string_view animatorname) {
  if (engine::Animator* animator = AnimatorOf(SelfObj)) animator->Play(animatorname);
}

void BGManager::ChangeOTAnimator(std::string_view animatorname) {
  if (engine::Animator* animator = AnimatorOf(OtherObj)) animator->Play(animatorname);
}

void BGManager::changeBackgroundEvent(std::string_view bgname) {
  engine::SpriteRenderer* bg = RendererOf(BgObj);
  if (!bg || !rivalfsm) return;
  const auto found = rivalfsm->OtherEnemysBgGround.find(bgname);
  if (found == rivalfsm->OtherEnemysBgGround.end()) {
    engine::Log::Warning("Stage: no background picture \"" + std::string(bgname) + "\" on this stage");
    return;
  }
  bg->sprite = found->second;
}

engine::GameObject* BGManager::StageDescendant(std::string_view name) const {
  GameObject* root = ParentObj.Get();
  if (!root) return nullptr;
  if (GameObject* atPath = Child(root, name)) return atPath;
  // Depth-first by name, inactive objects included (the hidden objects are the ones shown).
  std::vector<engine::Transform*> open{root->transform()};
  while (!open.empty()) {
    engine::Transform* t = open.back();
    open.pop_back();
    for (int i = t->childCount() - 1; i >= 0; --i) {
      engine::Transform* child = t->GetChild(i);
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

void BGManager::MoreHeroShow(std::string_view Objname) {
  if (GameObject* shown = StageDescendant(Objname)) shown->SetActive(true);
  else engine::Log::Warning("Stage: no object \"" + std::string(Objname) + "\" to show on this stage");
}

void BGManager::CamerConllor(std::string_view name) {
  if (name == "Add Camera Zoom") {
    SceneBus::PostNotification(GameSceneEvent::Note_Belong_Other, this);
    SceneBus::PostNotification(GameSceneEvent::Camera_Add_box, this);
  } else if (name == "CameraReturn") {
    SceneBus::PostNotification(GameSceneEvent::Camera_Return_box, this);
  }
}

void BGManager::ChangeCamer() { SceneBus::PostNotification(GameSceneEvent::Note_Belong_Other, this); }

void BGManager::OtherPostion() {
  if (GameObject* ot = OtherObj.Get()) {
    ot->transform()->localScale = kAsideOpponentScale;
    ot->transform()->localPosition = kAsideOpponentPosition;
  }
  BGcameraMove::IsLeftRightMove = false;
  if (GameObject* bg = BgObj.Get()) bg->transform()->localPosition = kAsideBackgroundPosition;
}

void BGManager::ChangeBgEvent() { FadeMask(0.6f, true); }

void BGManager::ChangeBgMaskEvent() {
  engine::SpriteRenderer* mask = RendererOf(Mask);
  if (!mask) return;
  mask->layer = kMaskLayer;
  engine::TweenAlpha(mask, 1, 0.3f);
}

void BGManager::ChangeBgReturnMaskEvent() { FadeMask(0, false); }

engine::Color BGManager::HexToColor(std::string_view hex) {
  const auto byteAt = [hex](std::size_t at, float& out) {
    unsigned value = 0;
    const char* first = hex.data() + at;
    const auto [end, error] = std::from_chars(first, first + 2, value, 16);
    out = static_cast<float>(value) / 255.0f;
    return error == std::errc() && end == first + 2;
  };
  engine::Color color = engine::Color::White();
  if (hex.size() == 7 && hex[0] == '#' && byteAt(1, color.r) && byteAt(3, color.g) && byteAt(5, color.b)) {
    color.a = 1;
    return color;
  }
  engine::Log::Error("Invalid hex color format. Expected format: #RRGGBB");
  return engine::Color::White();
}

}  // namespace game
