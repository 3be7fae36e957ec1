/*
 * Runs a timed prompt: each showing restarts the clock, and reaching kDodgeSeconds ends it quietly
 * or with the player's health set to 0. Start resolves the prefab's paths into the objects
 * OnClickBtn animates; Update does nothing without heroobj. The song's DodgeHoldsAfterClick trait
 * decides whether a touch settles the prompt or only restarts its clock.
 */
#include "game/stage/dodge.h"

#include "engine/anim/Animator.h"
#include "engine/assets/PrefabFields.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "game/content/SongRules.h"
#include "game/core/EventManager.h"
#include "game/core/RunState.h"
#include "game/play/AnimationRequests.h"
#include "game/play/BigBox.h"
#include "game/play/GameDataUI.h"

namespace game {

namespace {

constexpr int kOpponentAttacks = 8;  // the opponent's pose request of an attack
constexpr float kClickedSpeed = 2;

bool HoldsAfterClick() { return SongRules::Of(*RunState::curSong).Has(SongTrait::DodgeHoldsAfterClick); }

// Searches below `from`, then below each ancestor, so the nearest match wins. The loop stops at
// the root, which has no parent, hence the separate search after it.
engine::GameObject* FindFromStage(engine::GameObject& from, const std::string& path) {
  if (path.empty()) return nullptr;
  engine::Transform* root = from.transform();
  while (root->parent()) {
    if (engine::Transform* found = root->Find(path)) return found->gameObject();
    root = root->parent();
  }
  engine::Transform* found = root->Find(path);
  return found ? found->gameObject() : nullptr;
}

}  // namespace

engine::Component* dodge::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  auto* prompt = object.AddComponent<dodge>();
  if (!prompt) return nullptr;
  fields.Read("heroobj", prompt->heroPath_);
  fields.Read("otobj", prompt->otPath_);
  fields.Read("iswarning", prompt->iswarning);
  return prompt;
}

void dodge::Start() {
  if (!heroobj) heroobj = FindFromStage(*gameObject(), heroPath_);
  if (!otobj) otobj = FindFromStage(*gameObject(), otPath_);
}

void dodge::OnEnable() {
  isclick = false;
  // A touch may have left the animator at kClickedSpeed on the last showing.
  if (auto* animator = gameObject()->GetComponent<engine::Animator>()) animator->speed = 1;
  times = 0;
}

void dodge::Update() {
  if (!heroobj) return;
  times += engine::Time::deltaTime();
  if (iswarning && times >= kWarningSeconds) istouch = true;
  // The clock also runs while ISMOVE is false, but expiry waits for the first update that finds it
  // true.
  if (times < kDodgeSeconds || !BigBox::ISMOVE) return;
  if (HoldsAfterClick() && isclick) {
    times = 0;
    Hide();
  } else {
    times = 0;
    if (RunMusic* music = RunState::Music()) music->StopBgSound();
    EventManager<GameSceneEvent>::PostNotification(GameSceneEvent::Revive, this);
    GameDataUI::NowHp_Value = 0;
    Hide();
  }
}

void dodge::OnClickBtn() {
  // Without the trait, a touch at 1.2 s gives another full 1.5 s. With it the clock runs on, and
  // Update hides the prompt at the deadline without posting Revive.
  if (!HoldsAfterClick()) times = 0;
  if (engine::GameObject* hero = heroobj.Get())
    if (auto* animator = hero->GetComponent<engine::Animator>()) animator->Play("dodge");
  Rival_Anmition::Other_AnmiType = kOpponentAttacks;
  if (engine::GameObject* ot = otobj.Get()) {
    if (auto* animator = ot->GetComponent<engine::Animator>()) animator->Play("attack");
    if (auto* sound = ot->GetComponent<engine::AudioSource>()) sound->Play();
  }
  isclick = true;
  if (HoldsAfterClick())
    if (auto* animator = gameObject()->GetComponent<engine::Animator>()) animator->speed = kClickedSpeed;
}

void dodge::warning() {
  if (!istouch) return;
  EventManager<GameSceneEvent>::PostNotification(GameSceneEvent::GameWarning, this);
  Hide();
}

void dodge::Hide() { gameObject()->SetActive(false); }

}  // namespace game
