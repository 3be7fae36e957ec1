/*
 * Runs the countdown between the LoginNote event and the start of the music. Begin starts two
 * clocks together: four delayed routines that drive the sounds and pictures, and the class-wide
 * time left, which Update lowers each frame. When that time is used up, Update hides the picture
 * and has SoundStart posted.
 */
#include "game/content/SongRules.h"
#include "game/flow/TimeReady.h"

#include "engine/assets/PrefabFields.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/services/AudioManager.h"
#include "game/core/DelayToInvoke.h"
#include "game/core/EventManager.h"
#include "game/core/GameConfig.h"
#include "game/flow/GameManager.h"
#include "game/core/MusicName.h"

namespace game {

namespace {
// Indexed by the step number, 0 to 3, so the order here is the order of play.
constexpr std::string_view kCountSounds[] = {MusicName::count3, MusicName::count2, MusicName::count1,
                                             MusicName::countGo};
}  // namespace

void TimeReady::Awake() {
  ReadtImg = gameObject()->GetComponent<engine::Image>();
  EventManager<GameSceneEvent>::AddListener(GameSceneEvent::LoginNote, this, [this](engine::Component*) { Begin(); });
  EventManager<GameSceneEvent, GameDataUI*>::AddListener(GameSceneEvent::OverGame, this,
                                                         [](engine::Component*, GameDataUI* const&) { times = -0.0f; });
}

void TimeReady::Begin() {
  times = GameConfig::ReadyTime;
  // Set even without an image, because Update needs it to reach the SoundStart post.
  pictureShown_ = true;
  if (ReadtImg) ReadtImg->SetEnabled(true);
  GameConfig::LoginNote = true;
  // The steps fall due at 0, 1, 2 and 3 s, which leaves the last picture about one second before
  // the four seconds run out.
  for (int second = 0; second < 4; ++second)
    StartRoutine(DelayToInvoke::DelayToInvokeDo([this, second] { Step(second); }, static_cast<float>(second)));
}

void TimeReady::Step(int second) {
  if (AudioManager::Instance) AudioManager::Instance->PlaySound(kCountSounds[second], true, false);
  switch (second) {
    case 0:
      // Only the first step restores the opaque colour, undoing the zero alpha that Update left
      // after an earlier countdown. The next step keeps the same picture and changes just the
      // sound.
      ShowPicture(Time3, true);
      break;
    case 1:
      ShowPicture(Time3, false);
      break;
    case 2:
      ShowPicture(Time2, false);
      // From here the notes are fully visible, except in the song that fades them in itself.
      if (!SongRules::Of(*GameManager::Instance().curSong).Has(SongTrait::CountdownLeavesNotesHidden))
        EventManager<GameSceneEvent, float>::PostNotification(GameSceneEvent::HudFadeNote, this, 1.0f);
      break;
    default:
      ShowPicture(Time1, false);
      break;
  }
}

void TimeReady::ShowPicture(const std::shared_ptr<engine::Sprite>& sprite, bool opaque) {
  if (!ReadtImg) return;
  ReadtImg->sprite = sprite;
  if (opaque) ReadtImg->color = engine::Color::White();
}

void TimeReady::Update() {
  if (!GameConfig::LoginNote) return;
  times -= engine::Time::deltaTime();
  // The time left goes on falling below zero, so pictureShown_ is what limits the ending to once
  // per countdown.
  if (times > 0 || !pictureShown_) return;
  pictureShown_ = false;
  if (ReadtImg) {
    ReadtImg->SetEnabled(false);
    ReadtImg->color.a = 0;
  }
  // SoundManager answers SoundStart by playing both tracks and setting BigBox::ISMOVE, so the note
  // field stands still until this is posted.
  StartRoutine(DelayToInvoke::DelayToInvokeDo(
      [this] { EventManager<GameSceneEvent>::PostNotification(GameSceneEvent::SoundStart, this); }, 0.0f));
}

void TimeReady::ResetClassState() { TimeReady::times = GameConfig::ReadyTime; }

// {"type": "TimeReady", "Time3": sprite, "Time2": sprite, "Time1": sprite}; the object's Image is
// the countdown picture.
engine::Component* TimeReady::FromPrefab(engine::GameObject& o, engine::PrefabFields& f) {
  auto* ready = o.AddComponent<TimeReady>();
  if (!ready) return nullptr;
  f.ReadSprite("Time3", ready->Time3);
  f.ReadSprite("Time2", ready->Time2);
  f.ReadSprite("Time1", ready->Time1);
  return ready;
}

}  // namespace game
