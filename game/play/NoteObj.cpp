/*
 * Runs one pooled note from spawn to return. NoteEntrance fills the fields and calls BodySelf to
 * shape it; Update then moves it through entering, being played, being held and finishing, with
 * separate steps for opponent and player notes. Hits go out on the bus as NoteTrigger and come
 * back through NoteManager as Trigger(), which marks the head as played; the grading and exit
 * steps react to those marks. The Once flags make steps run a single time per use, so OutPoolInit
 * must clear them before reuse. Lane flags, animation requests and sizes are shared by all notes.
 */
#include "game/play/NoteObj.h"

#include <cmath>
#include <cstdint>

#include "engine/assets/PrefabFields.h"
#include "engine/core/DelayCall.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/RenderTweens.h"
#include "engine/tween/TransformTweens.h"
#include "game/content/SaveData.h"
#include "game/services/AudioManager.h"
#include "game/core/EventManager.h"
#include "game/core/GameConfig.h"
#include "game/core/RunState.h"
#include "game/core/StageHooks.h"
#include "game/core/MusicName.h"
#include "game/core/Utility.h"
#include "game/play/AnimationRequests.h"
#include "game/play/BigBox.h"
#include "game/play/ButtonEffect.h"
#include "game/play/CameraSetting.h"
#include "game/play/NotePool.h"
#include "game/play/NoteTrigger.h"

namespace game {
namespace {
using SceneBus = EventManager<GameSceneEvent>;
using NoteBus = EventManager<GameSceneEvent, NoteObj*>;
using FloatBus = EventManager<GameSceneEvent, float>;
using ResultsBus = EventManager<GameSceneEvent, GameDataUI*>;

constexpr float kOpponentWindow = 20;  // ms either side of the note's time
constexpr float kRecycleAfter = 500;   // ms after the note's end
constexpr float kHoldReach = 0.8f;     // world units between zone and note for a hold to be kept
constexpr float kPerfectReach = 0.3f;  // world units between zone and note for a Perfect

// Returns a reference, so callers can set or clear the flag directly; a lane outside 0 to 2 counts
// as right.
bool& LaneFlag(int lane) {
  switch (lane) {
    case 0: return NoteObj::Is_Left;
    case 1: return NoteObj::Is_Down;
    case 2: return NoteObj::Is_Up;
    default: return NoteObj::Is_Right;
  }
}

bool& RivalLaneFlag(int lane) {
  switch (lane) {
    case 0: return NoteObj::Is_Rival_Left;
    case 1: return NoteObj::Is_Rival_Down;
    case 2: return NoteObj::Is_Rival_Up;
    default: return NoteObj::Is_Rival_Right;
  }
}

GameSceneEvent LaneHit(int lane) {
  switch (lane) {
    case 0: return GameSceneEvent::Short_Note_Left_Btn;
    case 1: return GameSceneEvent::Short_Note_Down_Btn;
    case 2: return GameSceneEvent::Short_Note_Up_Btn;
    default: return GameSceneEvent::Short_Note_Right_Btn;
  }
}

GameSceneEvent LaneRelease(int lane) {
  switch (lane) {
    case 0: return GameSceneEvent::Short_Note_Left_Btn_Up;
    case 1: return GameSceneEvent::Short_Note_Down_Btn_Up;
    case 2: return GameSceneEvent::Short_Note_Up_Btn_Up;
    default: return GameSceneEvent::Short_Note_Right_Btn_Up;
  }
}

void SetAlpha(engine::SpriteRenderer* image, float alpha) {
  if (image) image->color.a = alpha;
}

float ImageHeight(const engine::SpriteRenderer* image) {
  return image && image->sprite ? static_cast<float>(image->sprite->rect.h) : 0.0f;
}

void ShortLight(int lane) {
  if (ButtonEffect* lights = ButtonEffect::instance) lights->ShortLight(true, lane);
}

void LongLight(bool open, int lane) {
  if (ButtonEffect* lights = ButtonEffect::instance) lights->LongLight(open, lane);
}

/// Which player character sang the last played note.
void SetSinger(bool hero1, bool hero2) {
  if (ButtonEffect* lights = ButtonEffect::instance) {
    lights->isHero1 = hero1;
    lights->isHero2 = hero2;
  }
}
}  // namespace

// Dereferences curSong, so a song must be set before notes are played.
bool NoteObj::CurSongHas(SongTrait trait) { return SongRules::Of(*RunState::curSong).Has(trait); }

void NoteObj::FindParts() {
  auto part = [this](const char* name) -> engine::GameObject* {
    engine::Transform* child = transform()->Find(name);
    return child ? child->gameObject() : nullptr;
  };
  NoteHead = part("Head");
  NoteBody = part("Body");
  NoteEnd = part("End");
  HeadImg = NoteHead ? NoteHead->GetComponent<engine::SpriteRenderer>() : nullptr;
  BodyImg = NoteBody ? NoteBody->GetComponent<engine::SpriteRenderer>() : nullptr;
  EndImg = NoteEnd ? NoteEnd->GetComponent<engine::SpriteRenderer>() : nullptr;
}

void NoteObj::Awake() {
  FindParts();
  // Kept from the template because spawning overwrites the orders for opponent notes;
  // ChangeSelfNote puts these back when the object is reused for the player.
  templateHeadOrder_ = HeadImg ? HeadImg->sortingOrder : 0;
  templatePartOrder_ = BodyImg ? BodyImg->sortingOrder : 0;
  // The sizes below are half extents in world units, at 100 pixels to the unit. A body 50 pixels
  // high with a fit of 0.8 gives 0.8 * 0.5 / 2 = 0.2.
  const float fit = multsize * CameraSetting::CameraMult;
  NoteBodySize = fit * (ImageHeight(BodyImg) / 100) / 2;
  NoteEndSize = fit * (ImageHeight(EndImg) / 100) / 2;
  NoteHeadSize = fit * ((HeadImg && HeadImg->sprite ? static_cast<float>(HeadImg->sprite->rect.w) : 0.0f) / 100) / 2;
  // The full sizes are class-wide: the note that woke last sets them for the length calculation in
  // NoteEntrance and the shrinking in HoldStep.
  BodySize = 2 * NoteBodySize;
  EndSize = 2 * NoteEndSize;
  HeadSize = 2 * NoteHeadSize;
  transform()->localScale = {fit, fit, transform()->localScale.z};

  // Keeps a further Awake from subscribing the same note twice, which would run the handlers below
  // twice per event.
  if (listening_) return;
  listening_ = true;
  SceneBus::AddListener(GameSceneEvent::ReviveSuccess, this, [this](engine::Component*) {
    // Clears notes already past or due within the next second: at 10000 ms, those with Note_Reach
    // below 11000 go back.
    if (OutPool && static_cast<float>(RunState::SongTimeMs()) > Note_Reach - 1000) {
      IsTrigger = false;
      BackToPool();
    }
  });
  FloatBus::AddListener(GameSceneEvent::HudFade, this, [this](engine::Component*, const float& alpha) {
    for (engine::SpriteRenderer* image : {HeadImg, BodyImg, EndImg})
      if (image) engine::TweenAlpha(image, alpha, 0.7f);
  });
  FloatBus::AddListener(GameSceneEvent::HudFadeNote, this, [this](engine::Component*, const float& alpha) {
    for (engine::SpriteRenderer* image : {HeadImg, BodyImg, EndImg}) SetAlpha(image, alpha);
  });
  ResultsBus::AddListener(GameSceneEvent::OverGame, this, [this](engine::Component*, GameDataUI* const&) {
    if (combinedSequence.IsActive()) {
      combinedSequence.Kill();
      if (RunMusic* music = RunState::Music()) music->SetSongTime(0);
    }
    // Only a note in play goes back: the ones already queued stay queued once.
    if (gameObject()->activeSelf()) BackToPool();
    OutPoolInit();
    LongLight(false, Note_Type);
  });
  SceneBus::AddListener(GameSceneEvent::Revive, this, [this](engine::Component*) { LongLight(false, Note_Type); });
}

void NoteObj::OnEnable() {
  OutPool = true;
  // Pooled notes are shown by activation, so the mask has to be applied again each time.
  if (RunState::isbgmask) HideNote();
}

void NoteObj::OnDisable() { OutPool = false; }

void NoteObj::BackToPool() {
  OutPool = false;
  if (NotePool::instance)
    NotePool::instance->ReturnPool(this);
  else
    gameObject()->SetActive(false);
}

// Clears the state of the last use. With the Once flags left set, a reused note would skip its
// enter, grade and exit steps. The active state of the parts is not restored here; NoteEntrance
// does that when it spawns the note.
void NoteObj::OutPoolInit() {
  SceondHeroNote = ShadowNote = GoldNote = Togethe_Anim = false;
  IsOtherTrigger = isDestorHead = IsTrigger = IsKeepDown = IsBody = IsOtherKeepDown = isDestorAll = false;
  OnceOtherPlay = OnceEnter = OnceTuo = OnceExit = OnceStay = false;
  for (engine::GameObject* part : {NoteHead, NoteBody, NoteEnd}) {
    if (!part) continue;
    if (auto* collider = part->GetComponent<engine::Collider2D>()) collider->SetEnabled(true);
  }
}

void NoteObj::HideNote() {
  for (engine::SpriteRenderer* image : {HeadImg, BodyImg, EndImg}) SetAlpha(image, 0);
}

// Sorts the note by its hold time: 0 is a tap with the head alone (type 0), exactly 150 ms shows
// head and end without a body (type 1), and other lengths show the three parts (type 2).
void NoteObj::BodySelf(float Len, float Note_Len) {
  NoteBodyCount = 0;
  NoteBodyList = {};
  if (Note_Len == 0) {
    if (NoteBody) NoteBody->SetActive(false);
    if (NoteEnd) NoteEnd->SetActive(false);
    NoteType = 0;
    return;
  }
  if (Note_Len == 150) {
    if (NoteBody) NoteBody->SetActive(false);
    NoteBodyList[0] = NoteEnd;
    NoteBodyCount = 1;
    NoteType = 1;
  } else {
    NoteBodyList = {NoteEnd, NoteBody};
    NoteBodyCount = 2;
    NoteType = 2;
  }
  DrawBodySelf(Len);
}

void NoteObj::DrawBodySelf(float Len) {
  const engine::Vec3 at = transform()->position();
  // The body starts at the note's centre and the end piece sits on top of it. With NoteBodySize
  // 0.2, NoteEndSize 0.1 and Len 5, a note at height 0 has its end at 2.1 and its body centred at
  // 1.0, reaching from 0 to 2.
  engine::Vec3 endAt{at.x, at.y + NoteEndSize + 2 * NoteBodySize * Len, at.z};
  if (NoteEnd) NoteEnd->transform()->SetPosition(endAt);
  if (NoteBody) {
    NoteBody->transform()->localScale = {1, Len, 1};
    NoteBody->transform()->SetPosition({at.x, endAt.y - NoteEndSize - NoteBodySize * Len, at.z});
  }
}

void NoteObj::Trigger() {
  if (NoteHead && NoteHead->activeSelf()) {
    // A tap is finished with its head, so isDestorAll is set at once. A hold only loses sight of
    // its head and is finished later by HoldStep.
    if (NoteType == 0) {
      NoteHead->SetActive(false);
      isDestorAll = true;
    } else {
      SetAlpha(HeadImg, 0);
    }
    isDestorHead = true;
  }
  // The player's animation was already requested in PlayerEnter; what is left is the lane flag,
  // which LaneFinished clears.
  if (Note_Who) {
    LaneFlag(Note_Type) = true;
    return;
  }
  RivalLaneFlag(Note_Type) = true;
  // With MateSingsTogether, Is_Alt keeps its former value.
  if (!CurSongHas(SongTrait::MateSingsTogether)) Is_Alt = Note_Altanmi;
  // Two opponents in turn by pose: the second takes the alternative poses while the first idles,
  // and the other way round; only the singer's machine runs.
  if (CurSongHas(SongTrait::SecondOpponentAltPoses)) {
    if (Is_Alt) Rival_Anmition1::Other_AnmiType1 = Note_Type;
    if (StageHooks::IdleOpponent) StageHooks::IdleOpponent(!Is_Alt);
    if (StageHooks::SetOpponentMachines) StageHooks::SetOpponentMachines(!Is_Alt, Is_Alt);
  }
  // Two opponents in turn by note: both machines run for a note the two sing together.
  if (CurSongHas(SongTrait::OpponentsTakeNotesInTurn) && StageHooks::SetOpponentMachines)
    StageHooks::SetOpponentMachines(Togethe_Anim || !Note_Altanmi, Togethe_Anim || Note_Altanmi);
}

void NoteObj::SetSightRequest(int value) const {
  if (side() == 0)
    SightObj_Anmition::Sight_AnmiType = value;
  else
    SightObj_Anmition1::Sight_AnmiType1 = value;
}

void NoteObj::Update() {
  const float t = static_cast<float>(RunState::SongTimeMs());
  const float c = BigBox::CaliBrateValue;
  // A note at 10000 ms with a hold of 400 goes back after 10900, whatever became of it. The return
  // matters because the note is no longer in play.
  if (GameConfig::LoginNote && RunState::IsPlay && OutPool && t > Note_Reach + Note_Continued + kRecycleAfter) {
    BackToPool();
    return;
  }
  // Stands before the ISMOVE test, so a hold already begun goes on shrinking while movement is
  // stopped.
  if (OutPool && isDestorHead && ((IsKeepDown && IsTrigger) || (IsOtherTrigger && IsOtherKeepDown)))
    HoldStep(engine::Time::deltaTime());
  if (!BigBox::ISMOVE) return;
  // The order counts. PlayerEnter comes last, so a hit it makes is graded on a later frame;
  // grading comes before PlayerExit, so a tap is graded before its lane is released.
  OtherEnter(t, c);
  OtherPlay(t, c);
  OtherExit();
  PlayerGrade();
  PlayerExit(t, c);
  PlayerEnter(t, c);
}

void NoteObj::HoldStep(float dt) {
  if (Note_Who) {
    xxPosition = NoteTrigger::ZoneX(side());
    // The player's zone has moved too far sideways to keep the hold. The body stays as it is, and
    // PlayerExit releases the lane once the time limit has passed.
    if (std::fabs(xxPosition - transform()->position().x) > kHoldReach) {
      IsKeepDown = false;
      IsTrigger = false;
      return;
    }
  }
  if (NoteBodyCount == 2 && NoteBody && NoteBody->transform()->localScale.y > 0) {
    engine::Transform* body = NoteBody->transform();
    // The body shrinks as fast as notes travel. At speed 9, BodySize 0.4 and a frame of 0.02 s,
    // the scale drops by 0.18 / 0.4 = 0.45. The last step may go below 0; the next frame then
    // takes the finishing branch.
    const float scale = body->localScale.y - dt * MoveSpeed / BodySize;
    body->localScale.y = scale;
    const engine::Vec3 at = transform()->position();
    const float endY = NoteEnd ? NoteEnd->transform()->position().y : at.y;
    // Scaling works around the centre, so the body is moved to keep its top against the end piece
    // while its bottom is eaten away.
    body->SetPosition({at.x, endY - NoteEndSize - scale * NoteBodySize, at.z});
    return;
  }
  if (NoteBodyCount == 2) {
    if (NoteBody) NoteBody->SetActive(false);
    if (NoteEnd) NoteEnd->SetActive(false);
    NoteBodyCount = 0;
  } else if (NoteEnd) {
    NoteEnd->SetActive(false);
  }
  // Lets OtherExit or PlayerExit close the note.
  isDestorAll = true;
  HideNote();
}

// The opponent's window opens and closes around its time; a window that fell between two long
// frames still opens on the first frame after it, so no opponent note is left unplayed.
void NoteObj::OtherEnter(float t, float c) {
  // A note at 5000 ms without calibration opens on the first frame after 4980. There is no upper
  // bound, so a late frame still gets through.
  if (Note_Who || OnceEnter || t - (Note_Reach + c) <= -kOpponentWindow) return;
  if (!playerSection && !CurSongHas(SongTrait::NoSideCamera))
    SceneBus::PostNotification(GameSceneEvent::Note_Belong_Other, this);
  OnceEnter = true;
  IsOtherTrigger = true;
}

void NoteObj::OtherPlay(float t, float c) {
  if (Note_Who || OnceOtherPlay) return;
  // Set ahead of time without effect: HoldStep also needs IsOtherTrigger and a played head.
  IsOtherKeepDown = true;
  if (t - (Note_Reach + c) <= -kOpponentWindow) return;
  // NoteManager answers this by calling Trigger(), which removes the head and sets the opponent's
  // lane flag.
  NoteBus::PostNotification(GameSceneEvent::NoteTrigger, this, this);
  if (RunState::isbgmask && StageHooks::ShowLaneMask) StageHooks::ShowLaneMask(Note_Type);
  Rival_Anmition::Other_AnmiType = Note_Type;
  OnceOtherPlay = true;
}

void NoteObj::OtherExit() {
  if (Note_Who || !IsOtherTrigger || OnceExit || !isDestorAll) return;
  OnceExit = true;
  // The delayed request is made only for notes marked Note_End; the callback captures nothing, so
  // it does not depend on the note's later state.
  if (Note_End) StartRoutine(engine::DelayCall([] { Rival_Anmition::Other_AnmiType = 4; }, 0.3f));
}

void NoteObj::PlayerGrade() {
  // Runs once, on the first pass after Trigger() has marked the head as played.
  if (!Note_Who || !isDestorHead || OnceStay) return;
  OnceStay = true;
  if (NoteType == 0) {
    SetSightRequest(1);
    ShortLight(Note_Type);
  } else {
    SetSightRequest(2);
    LongLight(true, Note_Type);
  }
  // Hitting a shadow note counts as a miss and gives neither a grade nor a vibration.
  if (ShadowNote) {
    NoteBus::PostNotification(GameSceneEvent::NoteMiss, this, this);
    return;
  }
  const int vibrate = SaveData::Instance().vibrateValue;
  if (vibrate > 0) Utility::Vibrate(static_cast<std::int64_t>(vibrate));
  // The grade depends on the sideways distance between zone and note, not on timing: 0.2 units
  // apart is Perfect, 0.5 is Cool. Timing was already tested in PlayerEnter.
  const bool perfect = std::fabs(NoteTrigger::ZoneX(side()) - transform()->position().x) < kPerfectReach;
  NoteBus::PostNotification(perfect ? GameSceneEvent::NotePerfect : GameSceneEvent::NoteCool, this, this);
}

void NoteObj::PlayerExit(float t, float c) {
  if (!Note_Who || OnceExit) return;
  // The note ends when it is used up, or when the time limit has passed and it is not held. A hold
  // still kept down therefore outlasts the limit.
  if (!isDestorAll && !(t > Note_Reach + c + GameConfig::NextNoteRech && !IsKeepDown)) return;
  // The head was hit, so a hold let go early releases its lane without counting as a miss.
  if (isDestorHead) {
    if (NoteType != 0) {
      SetSightRequest(0);
      LongLight(false, Note_Type);
    }
    OnceExit = true;
    LaneFinished();
    return;
  }
  if (ShadowNote) return;  // an avoided shadow note passes without effect
  if (CurSongHas(SongTrait::Tutorial)) {
    // Update returns early while ISMOVE is false, so this branch does not start the wobble again
    // on the next frame. OnceExit stays unset, as the note is still to be played.
    BigBox::ISMOVE = false;
    StartWobble();
    if (RunMusic* music = RunState::Music()) music->StopBgSound();
    return;
  }
  NoteBus::PostNotification(GameSceneEvent::NoteMiss, this, this);
  if (AudioManager::Instance) AudioManager::Instance->PlaySound(MusicName::missnote, true, false);
  const int vibrate = SaveData::Instance().vibrateValue;
  if (vibrate > 0) Utility::Vibrate(static_cast<std::int64_t>(3 * vibrate));
  OnceExit = true;
  LaneFinished();
}

void NoteObj::PlayerEnter(float t, float c) {
  const float off = t - (Note_Reach + c);
  // Stands before the Note_Who test, so in the tutorial opponent notes record the field's height
  // at their time as well.
  if (!OnceTuo && std::fabs(off) < kOpponentWindow && CurSongHas(SongTrait::Tutorial)) {
    OnceTuo = true;
    if (const engine::Transform* field = transform()->parent()) BigBoxPosY = field->localPosition.y;
  }
  // A hit needs both IsTrigger and a time within TriggerDis of the calibrated note time, early or
  // late.
  if (!Note_Who || OnceEnter || !IsTrigger || std::fabs(off) >= GameConfig::TriggerDis) return;
  OnceEnter = true;
  IsKeepDown = true;
  // A shadow note makes neither hero sing, though it is still triggered and then graded as a miss.
  if (!ShadowNote) {
    if (SceondHeroNote) {
      Hero2_Anmition::Self2_AnmiType = Note_Type;
      SetSinger(false, true);
    } else {
      Hero_Anmition::Self_AnmiType = Note_Type;
      SetSinger(true, false);
    }
  }
  NoteBus::PostNotification(GameSceneEvent::NoteTrigger, this, this);
  SceneBus::PostNotification(LaneHit(Note_Type), this);
}

// Ends the player's use of the lane for hit and missed notes alike, undoing the flag that
// Trigger() set.
void NoteObj::LaneFinished() {
  SceneBus::PostNotification(LaneRelease(Note_Type), this);
  IsTrigger = false;
  IsKeepDown = false;
  LaneFlag(Note_Type) = false;
}

// Up 0.3 in 0.3 s, back in 0.3 s while the head fades to half, the head back to full in 0.3 s;
// twice, then the rewind to this note.
void NoteObj::StartWobble() {
  engine::Transform* self = transform();
  // Both the way back and the final reset use this position, so it is stored before the first
  // tween is made.
  initialPosition = self->localPosition;
  const engine::Vec3 up{initialPosition.x, initialPosition.y + 0.3f, initialPosition.z};
  combinedSequence = engine::Sequence::Create();
  combinedSequence.Append(engine::TweenLocalPosition(self, up, 0.3f))
      .Append(engine::TweenLocalPosition(self, initialPosition, 0.3f));
  if (HeadImg) {
    // Join runs the fade alongside the way back, the last tween appended. With a head one round
    // lasts 0.9 s, so the two take 1.8 s before MissBack is posted.
    combinedSequence.Join(engine::TweenAlpha(HeadImg, 0.5f, 0.3f)).Append(engine::TweenAlpha(HeadImg, 1.0f, 0.3f));
  }
  combinedSequence.SetEase(engine::Ease::InOutQuad).SetLoops(2, engine::LoopType::Restart).OnComplete([this] {
    SetAlpha(HeadImg, 1);
    transform()->localPosition = initialPosition;
    NoteBus::PostNotification(GameSceneEvent::MissBack, this, this);
  });
}

void NoteObj::ResetClassState() {
  NoteObj::MoveSpeed = 9;
  // The sizes stay 0 until a note wakes again, and NoteBodyLenth divides by BodySize, so a note
  // has to wake before the next hold is measured.
  NoteObj::BodySize = NoteObj::EndSize = NoteObj::HeadSize = 0;
  NoteObj::IsMiss_Left = NoteObj::IsMiss_Down = NoteObj::IsMiss_Up = NoteObj::IsMiss_Right = false;
  NoteObj::Is_Alt = false;
  NoteObj::Is_Left = NoteObj::Is_Down = NoteObj::Is_Up = NoteObj::Is_Right = false;
  NoteObj::Is_Rival_Left = NoteObj::Is_Rival_Down = NoteObj::Is_Rival_Up = NoteObj::Is_Rival_Right = false;
  NoteObj::IsMiss = NoteObj::IsCanMove = false;
}

// {"type": "NoteObj", "multsize": 0.8}; the parts are the children "Head", "Body" and "End".
engine::Component* NoteObj::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  auto* note = object.AddComponent<NoteObj>();
  if (!note) return nullptr;
  fields.Read("multsize", note->multsize);
  return note;
}

}  // namespace game
