/*
 * Plays the scripted reactions of a stage to its named events. StoryPlayer::Play walks the script
 * table and passes rows that accept the event's two values to PlayRow, which tests the row's
 * presence condition and hands it to a short-lived Run. Run lays the steps out in timed groups:
 * tweens go to StartTween, while other steps reach Do at once, at a later time or through a
 * next-frame routine. Targets are looked up when the row is played, starting from the parts the
 * director holds.
 */
#include "game/stage/StoryPlayer.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/assets/AssetBundle.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/RenderTweens.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/tween/ColorTweens.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "game/content/DataManager.h"
#include "game/core/DelayToInvoke.h"
#include "game/core/EventManager.h"
#include "game/play/AnimationRequests.h"
#include "game/stage/BGManager.h"
#include "game/stage/BGcameraMove.h"
#include "game/stage/RivalFSM.h"
#include "game/stage/RivalFSM1.h"
#include "game/stage/StoryScript.h"
#include "game/stage/objmove.h"

namespace game {

namespace {

using SceneBus = EventManager<GameSceneEvent>;
using FloatBus = EventManager<GameSceneEvent, float>;
using engine::GameObject;
using engine::Vec3;

// PlaceCamera steps supply only x; a step with number 3 puts the camera at local position (3, -2,
// -10).
constexpr float kCameraY = -2, kCameraZ = -10;
constexpr std::string_view kStageSoundObject = "StageSound";

// The value of a decimal text; 0 when it does not parse (a fault of the chart data).
float Number(std::string_view text) {
  // Parsing stops at the first character that does not fit: "1.5s" gives 1.5, while "+1" or a
  // leading space gives 0. The initial value is what remains when nothing can be read.
  float value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Supplies the wording for warnings, through NameOf. A new StagePart needs a case here and in
// PartObject, or it is reported as "?" and finds no object.
std::string_view PartName(StagePart part) {
  switch (part) {
    case StagePart::Mask: return "Mask";
    case StagePart::Mask1: return "Mask1";
    case StagePart::Mask2: return "Mask2";
    case StagePart::Mask3: return "Mask3";
    case StagePart::Mask4: return "Mask4";
    case StagePart::Mask5: return "Mask5";
    case StagePart::Opponent: return "ot";
    case StagePart::SecondOpponent: return "ot1";
    case StagePart::Player: return "hero";
    case StagePart::Partner: return "mate";
    case StagePart::Background: return "bg";
    case StagePart::Canvas: return "Canvas";
    case StagePart::Lyric: return "Word";
    case StagePart::Stage: return "stage";
    case StagePart::OpponentParent: return "ot's parent";
  }
  return "?";
}

GameObject* PartObject(const BGManager& d, StagePart part) {
  switch (part) {
    case StagePart::Mask: return d.Mask.Get();
    case StagePart::Mask1: return d.Mask1.Get();
    case StagePart::Mask2: return d.Mask2.Get();
    case StagePart::Mask3: return d.Mask3.Get();
    case StagePart::Mask4: return d.Mask4.Get();
    case StagePart::Mask5: return d.Mask5.Get();
    case StagePart::Opponent: return d.OtherObj.Get();
    case StagePart::SecondOpponent: return d.OtherObj1.Get();
    case StagePart::Player: return d.SelfObj.Get();
    case StagePart::Partner: return d.MateObj.Get();
    case StagePart::Background: return d.BgObj.Get();
    case StagePart::Canvas: return d.CanvasObj.Get();
    case StagePart::Lyric: return d.word.Get();
    case StagePart::Stage: return d.ParentObj.Get();
    // Reached through the opponent, so it is null when the opponent is missing or has no parent.
    case StagePart::OpponentParent: {
      const GameObject* ot = d.OtherObj.Get();
      engine::Transform* parent = ot ? ot->transform()->parent() : nullptr;
      return parent ? parent->gameObject() : nullptr;
    }
  }
  return nullptr;
}

// Builds the target's name for warnings, following the same path rules as Find. The background
// with path "lamp" and child 2 reads "bg/lamp child 2"; with pathEndsWithFirst and a first value
// of "3" it starts "bg/lamp3". For the stage itself a written path stands alone, as "lamp".
std::string NameOf(const StoryTarget& t, std::string_view first) {
  std::string name = t.part == StagePart::Stage && !t.path.empty() ? std::string() : std::string(PartName(t.part));
  if (!t.path.empty() || t.pathEndsWithFirst) {
    if (!name.empty()) name += "/";
    name += t.path;
    if (t.pathEndsWithFirst) name += first;
  }
  if (t.childIndex >= 0) name += " child " + std::to_string(t.childIndex);
  return name;
}

// The object `t` names, or null.
GameObject* Find(const BGManager& d, const StoryTarget& t, std::string_view first) {
  // Resolves the part, then the path below it, then the child index, each from the result before;
  // a null stays null to the end. With path "lamp", pathEndsWithFirst and a first value of "2",
  // the search is for "lamp2".
  GameObject* object = PartObject(d, t.part);
  if (object && (!t.path.empty() || t.pathEndsWithFirst)) {
    const engine::Transform* found =
        t.pathEndsWithFirst ? object->transform()->Find(std::string(t.path) + std::string(first))
                            : object->transform()->Find(t.path);
    object = found ? found->gameObject() : nullptr;
  }
  // A negative index means the object itself is wanted. Index 3 under an object with 3 children
  // gives null, because the count is checked before the child is fetched.
  if (object && t.childIndex >= 0)
    object = t.childIndex < object->transform()->childCount() ? object->transform()->GetChild(t.childIndex)->gameObject()
                                                                : nullptr;
  return object;
}

// Relies on the order of StoryOp: operations declared before Request work on an object, Request
// and later ones do not. An operation added on the wrong side is either skipped for want of a
// target or reaches Do with a null object.
bool NeedsObject(StoryOp op) { return op < StoryOp::Request; }

// The value a step reads: written in it, or one of the event row's values.
std::string_view ValueOf(const StoryStep& s, std::string_view first, std::string_view second) {
  switch (s.from) {
    case StoryValue::First: return first;
    case StoryValue::Second: return second;
    case StoryValue::Written: break;
  }
  return s.name;
}

// Replaces just the axes named in the mask: (1, 2, 3) toward (9, 9, 9) with kX and kZ gives (9, 2,
// 9).
Vec3 Masked(Vec3 current, Vec3 to, std::uint8_t axes) {
  if (axes & kX) current.x = to.x;
  if (axes & kY) current.y = to.y;
  if (axes & kZ) current.z = to.z;
  return current;
}

// The partner's controllers belong to the first opponent's machine, so they are gone when that
// machine is. Null covers both an absent machine and a part that has no controllers.
const ControllerMap* RegistryOf(const BGManager& d, StagePart character) {
  switch (character) {
    case StagePart::Player: return d.PlayerFSM ? &d.PlayerFSM->SelfController : nullptr;
    case StagePart::Opponent: return d.rivalfsm ? &d.rivalfsm->OtherEnemysController : nullptr;
    case StagePart::Partner: return d.rivalfsm ? &d.rivalfsm->OtherMateController : nullptr;
    case StagePart::SecondOpponent: return d.rivalfsm1 ? &d.rivalfsm1->OtherEnemysController : nullptr;
    default: return nullptr;
  }
}

// Finds or creates one child of the director to play bundle sounds from. Later calls find the same
// child by its name, so renaming it elsewhere would lead to a second one.
engine::AudioSource* StageSound(BGManager& d) {
  engine::Transform* found = d.transform()->Find(kStageSoundObject);
  GameObject* holder = found ? found->gameObject() : GameObject::Create(std::string(kStageSoundObject), d.transform());
  auto* source = holder->GetComponent<engine::AudioSource>();
  return source ? source : holder->AddComponent<engine::AudioSource>();
}

// One script row being played: its steps laid on a timeline of the director's.
class Run {
 public:
  // Keeps references and views rather than copies: the director, the script and the event's values
  // must outlive the Run, which PlayRow uses as a temporary.
  Run(BGManager& director, const StoryScript& script, std::string_view first, std::string_view second)
      : d_(director), script_(script), first_(first), second_(second) {}

  void Play() {
    // A Then step opens a new group at the end of the current one, an At step opens one at its
    // written time, and other steps keep the current group's start. If two steps starting at 0
    // span 2 and 3 seconds, a following Then step starts at 3.
    float groupStart = 0, groupEnd = 0;
    for (const StoryStep& s : script_.steps) {
      // Also relies on the order of StoryOp: the tweening operations must come first, with Scale
      // the last of them.
      const bool tween = s.op <= StoryOp::Scale;
      // When a tween takes an event value, that value is its duration: "0.5" means half a second,
      // and text that does not parse gives 0.
      const float seconds = tween && s.from != StoryValue::Written ? Number(ValueOf(s, first_, second_)) : s.seconds;
      float start = groupStart;
      if (s.when == StoryWhen::Then) groupStart = groupEnd;
      if (s.when == StoryWhen::At) groupStart = groupEnd = s.at;
      if (s.when == StoryWhen::Then || s.when == StoryWhen::At) start = groupStart;
      // Done before the target lookup, so a step whose object is missing still takes up its time
      // and the steps after it keep their places. Next-frame steps do not lengthen the group.
      if (s.when != StoryWhen::NextFrame) groupEnd = std::max(groupEnd, start + s.Span(seconds));

      GameObject* object = nullptr;
      if (NeedsObject(s.op)) {
        object = Find(d_, s.target, first_);
        if (!object) {
          // Optional targets are passed over silently; for the others the director is told what
          // was not found. Either way the rest of the row goes on.
          if (!s.target.optional) d_.WarnMissing("object", NameOf(s.target, first_));
          continue;
        }
      }
      // The order of these tests matters. A tween is scheduled even when it starts at 0, and a
      // next-frame step ignores its group's start. A step that remains with start 0 is done
      // immediately, so steps after it in the row already look up their targets in the changed
      // scene.
      if (tween) StartTween(s, object, seconds, start);
      else if (s.when == StoryWhen::NextFrame) Later(s, object);
      else if (start > 0) At(s, object, start);
      else Do(d_, s, object, ValueOf(s, first_, second_), first_);
    }
  }

  /// Performs a step done at once on `object` (null for the steps without a target).
  static void Do(BGManager& d, const StoryStep& s, GameObject* object, std::string_view value, std::string_view first);

 private:
  // Created on first use, so a row made up of immediate steps leaves no empty sequence behind. The
  // director is set as the sequence's target.
  engine::Sequence& Timeline() {
    if (!timelineMade_) {
      timeline_ = engine::Sequence::Create();
      timeline_.SetTarget(&d_);
      timelineMade_ = true;
    }
    return timeline_;
  }

  // Ease and loops must be set before the tween is handed to the timeline. A step that is not
  // linear keeps the tween's default ease.
  void Add(engine::Tween tween, const StoryStep& s, float start) {
    if (s.linear) tween.SetEase(engine::Ease::Linear);
    if (s.loops != 1) tween.SetLoops(s.loops, s.yoyo ? engine::LoopType::Yoyo : engine::LoopType::Restart);
    // An endless tween stays off the timeline, so `start` becomes its delay: in a group starting
    // at 2 it begins after 2 seconds.
    if (s.loops < 0) tween.SetDelay(start);  // endless: a tween of its own
    else Timeline().Insert(start, tween);
  }

  void StartTween(const StoryStep& s, GameObject* object, float seconds, float start);

  // A step done later: the object is the one found when the event fired.
  void At(const StoryStep& s, GameObject* object, float start) {
    Timeline().InsertCallback(start, Deferred(s, object));
  }
  // Runs as a zero-delay routine owned by the director, apart from the timeline, so the step's
  // place in its group does not count.
  void Later(const StoryStep& s, GameObject* object) {
    engine::Routines::Start(&d_, DelayToInvoke::DelayToInvokeDo(Deferred(s, object), 0.0f));
  }
  engine::Callback<void()> Deferred(const StoryStep& s, GameObject* object) {
    // Captures nothing of the Run, which is gone by the time this is called. The step is held by
    // address, so the script table must stay in place until then. The event's values are not
    // captured either: a deferred step works with its written name.
    return [d = &d_, event = script_.event, step = &s, target = engine::Weak<GameObject>(object)] {
      GameObject* o = target.Get();
      // The object may have been destroyed while the step was waiting; the step is then dropped
      // without a warning. Steps that need no object pass with a null one.
      if (NeedsObject(step->op) && !o) return;
      // The event is set again around the step, because other events may have been played since
      // this one fired; it is cleared straight after.
      d->SetPlayingEvent(event);
      Do(*d, *step, o, step->name, {});
      d->SetPlayingEvent({});
    };
  }

  BGManager& d_;
  const StoryScript& script_;
  std::string_view first_, second_;
  engine::Sequence timeline_;
  bool timelineMade_ = false;
};

void Run::StartTween(const StoryStep& s, GameObject* object, float seconds, float start) {
  engine::Transform* t = object->transform();
  const std::string name = NameOf(s.target, first_);
  const Vec3 v = s.vector;
  switch (s.op) {
    case StoryOp::Fade:
      // A step marked `group` fades a canvas group and nothing else. Otherwise the first component
      // found is faded, in the order sprite, graphic, world text, and an object with several of
      // them has just that one changed.
      if (s.group) {
        if (auto* group = object->GetComponent<engine::CanvasGroup>()) Add(engine::TweenAlpha(group, s.number, seconds), s, start);
        else d_.WarnMissing("canvas group", name);
      } else if (auto* sprite = object->GetComponent<engine::SpriteRenderer>()) {
        Add(engine::TweenAlpha(sprite, s.number, seconds), s, start);
      } else if (auto* graphic = object->GetComponent<engine::Graphic>()) {
        Add(engine::TweenColorAlpha(graphic, s.number, seconds), s, start);
      } else if (auto* text = object->GetComponent<engine::TextRenderer>()) {
        Add(engine::TweenAlpha(text, s.number, seconds), s, start);
      } else {
        d_.WarnMissing("picture", name);
      }
      break;
    case StoryOp::Tint:
      if (auto* sprite = object->GetComponent<engine::SpriteRenderer>()) Add(engine::TweenColor(sprite, s.colour, seconds), s, start);
      else if (auto* graphic = object->GetComponent<engine::Graphic>()) Add(engine::TweenColorValue(graphic, s.colour, seconds), s, start);
      else if (auto* text = object->GetComponent<engine::TextRenderer>()) Add(engine::TweenColor(text, s.colour, seconds), s, start);
      else d_.WarnMissing("picture", name);
      break;
    case StoryOp::Move:
      // A full vector takes one tween; a partial one takes a separate tween per named axis, all
      // with the same start and duration.
      if (s.axes == kXYZ) {
        Add(s.world ? engine::TweenPosition(t, v, seconds) : engine::TweenLocalPosition(t, v, seconds), s, start);
        break;
      }
      if (s.axes & kX) Add(s.world ? engine::TweenPositionX(t, v.x, seconds) : engine::TweenLocalPositionX(t, v.x, seconds), s, start);
      if (s.axes & kY) Add(s.world ? engine::TweenPositionY(t, v.y, seconds) : engine::TweenLocalPositionY(t, v.y, seconds), s, start);
      if (s.axes & kZ) Add(s.world ? engine::TweenPositionZ(t, v.z, seconds) : engine::TweenLocalPositionZ(t, v.z, seconds), s, start);
      break;
    case StoryOp::Rotate:
      // The unnamed axes are filled in from the angles held now, not from those at the tween's
      // start. With angles (0, 0, 30) and y set to 180, the goal is (0, 180, 30), even if an
      // earlier timeline step turns z in between.
      Add(engine::TweenLocalRotation(t, Masked(t->localEulerAngles, v, s.axes), seconds), s, start);
      break;
    case StoryOp::Scale:
      // Scaling along z takes part only when all three axes are named.
      if (s.axes == kXYZ) {
        Add(engine::TweenLocalScale(t, v, seconds), s, start);
        break;
      }
      if (s.axes & kX) Add(engine::TweenLocalScaleX(t, v.x, seconds), s, start);
      if (s.axes & kY) Add(engine::TweenLocalScaleY(t, v.y, seconds), s, start);
      break;
    default: break;
  }
}

void Run::Do(BGManager& d, const StoryStep& s, GameObject* object, std::string_view value, std::string_view first) {
  const auto warn = [&](std::string_view what) { d.WarnMissing(what, NameOf(s.target, first)); };
  // Both pointers are null for steps without a target. The object cases below use `object` and `t`
  // unchecked, which holds because Play and Deferred let no such step through without its object.
  engine::Transform* t = object ? object->transform() : nullptr;
  auto* sprite = object ? object->GetComponent<engine::SpriteRenderer>() : nullptr;
  switch (s.op) {
    case StoryOp::SetPosition:
      if (s.world) t->SetPosition(Masked(t->position(), s.vector, s.axes));
      else t->localPosition = Masked(t->localPosition, s.vector, s.axes);
      break;
    case StoryOp::SetRotation: t->localEulerAngles = Masked(t->localEulerAngles, s.vector, s.axes); break;
    case StoryOp::SetScale: t->localScale = Masked(t->localScale, s.vector, s.axes); break;
    case StoryOp::SetAlpha:
      // The search order differs from Fade's: the canvas group is the last resort here and needs
      // no `group` mark, and world text is not considered.
      if (sprite) sprite->color.a = s.number;
      else if (auto* graphic = object->GetComponent<engine::Graphic>()) graphic->color.a = s.number;
      else if (auto* group = object->GetComponent<engine::CanvasGroup>()) group->alpha = s.number;
      else warn("picture");
      break;
    case StoryOp::SetColour:
      if (sprite) sprite->color = s.colour;
      else if (auto* graphic = object->GetComponent<engine::Graphic>()) graphic->color = s.colour;
      else warn("picture");
      break;
    case StoryOp::Activate: object->SetActive(true); break;
    case StoryOp::Deactivate: object->SetActive(false); break;
    case StoryOp::Play:
      if (auto* animator = object->GetComponent<engine::Animator>()) animator->Play(value, 0, 0);
      else warn("animator on");
      break;
    case StoryOp::Take: {
      auto* animator = object->GetComponent<engine::Animator>();
      const ControllerMap* registry = RegistryOf(d, s.target.part);
      // The registry follows from the target's part, not from the object found, so a path below
      // the character still uses that character's controllers. If something is missing, the
      // animator keeps the controller it has.
      if (!animator || !registry) return warn("animated character");
      const auto found = registry->find(value);
      if (found == registry->end() || !found->second) return d.WarnMissing("controller", value);
      animator->SetController(found->second);
      break;
    }
    case StoryOp::TakePicture: {
      // The flag picks the second opponent's pictures and the number is the position in that list,
      // counted from 0. The sprite is changed only after the machine, the range and the entry have
      // been checked.
      const RivalFSM* machine = s.flag ? d.rivalfsm1.Get() : d.rivalfsm.Get();
      const auto index = static_cast<std::size_t>(s.number);
      const std::string picture = std::string(s.flag ? "ot1" : "ot") + " background picture " + std::to_string(index);
      if (!machine || index >= machine->BgGround.size() || !machine->BgGround[index]) return d.WarnMissing("picture", picture);
      if (!sprite) return warn("sprite");
      sprite->sprite = machine->BgGround[index];
      break;
    }
    case StoryOp::SortingOrder:
      if (sprite) sprite->sortingOrder = static_cast<int>(s.number);
      else warn("sprite");
      break;
    case StoryOp::Machine:
      // On an object that carries both machines, only RivalFSM1 is switched.
      if (auto* secondMachine = object->GetComponent<RivalFSM1>()) secondMachine->SetEnabled(s.flag);
      else if (auto* machine = object->GetComponent<RivalFSM>()) machine->SetEnabled(s.flag);
      else warn("opponent machine on");
      break;
    case StoryOp::SetText:
      if (auto* text = object->GetComponent<engine::Text>()) text->SetText(value);
      else if (auto* world = object->GetComponent<engine::TextRenderer>()) world->SetText(value);
      else warn("text");
      break;
    case StoryOp::PlaySound:
      if (auto* source = object->GetComponent<engine::AudioSource>()) source->Play();
      else warn("sound on");
      break;
    case StoryOp::SetMaterial:
      if (sprite) sprite->material = std::string(value);
      else warn("sprite");
      break;
    case StoryOp::Steer:
      if (auto* prop = object->GetComponent<objmove>()) prop->JugeForw(static_cast<int>(Number(value)));
      else warn("drifting prop");
      break;
    case StoryOp::Request:
      // Writes the shared static requests, so no object is needed and a missing character causes
      // no warning. Targets other than the player and the second opponent, the partner included,
      // go to the first opponent's request.
      if (s.target.part == StagePart::Player) Hero_Anmition::Self_AnmiType = static_cast<int>(s.number);
      else if (s.target.part == StagePart::SecondOpponent) Rival_Anmition1::Other_AnmiType1 = static_cast<int>(s.number);
      else Rival_Anmition::Other_AnmiType = static_cast<int>(s.number);
      break;
    case StoryOp::Post:
      // The two buses are separate types; a step posts on one of them, never on both.
      if (s.withValue) FloatBus::PostNotification(s.event, &d, s.number);
      else SceneBus::PostNotification(s.event, &d);
      break;
    case StoryOp::BelongSelfX: BGcameraMove::belongselfX = s.number; break;
    case StoryOp::LeftRightMove: BGcameraMove::IsLeftRightMove = s.flag; break;
    case StoryOp::PlaceCamera:
      if (GameObject* camera = GameObject::Find("BGCamera")) camera->transform()->localPosition = {s.number, kCameraY, kCameraZ};
      else d.WarnMissing("camera", "BGCamera");
      break;
    case StoryOp::PlayBundleSound: {
      const SongData* song = d.songData.get();
      // The key joins scene and song name with an underscore: "scene8" and "drummer" give
      // "scene8_drummer". The bundle must already be in the dictionary, as nothing is loaded into
      // it here.
      const std::string bundleName = song ? song->SongScene + "_" + song->SongName : std::string();
      const auto bundle = DataManager::ABDic_music.find(bundleName);
      std::shared_ptr<const engine::AudioClip> clip;
      if (bundle != DataManager::ABDic_music.end() && bundle->second)
        clip = bundle->second->LoadAsset<const engine::AudioClip>(value);
      if (!clip) return d.WarnMissing("sound of the music bundle " + bundleName + ":", value);
      engine::AudioSource* source = StageSound(d);
      // The source is shared by all sounds of this kind, so a new clip takes the place of the
      // previous one, and loop and volume are set again each time.
      source->SetClip(std::move(clip));
      source->SetLoop(false);
      source->SetVolume(1);
      source->Play();
      break;
    }
    case StoryOp::Log: engine::Log::Info("Stage event value: " + std::string(value)); break;
    default: break;
  }
}

}  // namespace

// The result tells whether the table has the event at all, not whether anything was played: an
// event whose rows all refuse the values still gives true.
bool StoryPlayer::Play(BGManager& director, std::string_view event, std::string_view first, std::string_view second) {
  bool known = false;
  for (const StoryScript& script : StoryScript::Table()) {
    if (script.event != event) continue;
    known = true;
    // The walk does not stop at a match, so several rows can play for one event, in table order.
    if (script.first.Accepts(first) && script.second.Accepts(second)) PlayRow(director, script, first, second);
  }
  return known;
}

void StoryPlayer::PlayRow(BGManager& director, const StoryScript& script, std::string_view first,
                          std::string_view second) {
  // Tested when the row's turn comes, so immediate steps of an earlier row for the same event can
  // already have changed the answer.
  if (script.presence != StoryPresence::None) {
    const bool present = Find(director, script.presenceOf, first) != nullptr;
    if (present != (script.presence == StoryPresence::Present)) return;
  }
  Run(director, script, first, second).Play();
}

}  // namespace game
