/*
 * Turns collider contacts with a sight's zone into note flags and scene events. An enabled zone
 * stores itself in a two-slot table by side, and ZoneOf and ZoneX read that table for callers that
 * need its position. On entry the owning note is found through the collider's parent, camera and
 * light events go out, and a player's note gets its head or body flag. On exit only taps have
 * their flags cleared.
 */
#include "game/play/NoteTrigger.h"

#include "engine/assets/PrefabFields.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "game/core/EventManager.h"
#include "game/play/ButtonEffect.h"
#include "game/play/NoteObj.h"

namespace game {
namespace {
using SceneBus = EventManager<GameSceneEvent>;
using FloatBus = EventManager<GameSceneEvent, float>;

}  // namespace

NoteTrigger* NoteTrigger::ZoneOf(int s) {
  if (s < 0 || s > 1) return nullptr;
  NoteTrigger* zone = zones_[static_cast<std::size_t>(s)];
  // The slot is a plain pointer, so a zone destroyed without clearing it is caught by the IsAlive
  // check.
  return zone && zone->IsAlive() ? zone : nullptr;
}

float NoteTrigger::ZoneX(int s) {
  const NoteTrigger* zone = ZoneOf(s);
  // With 1e9 as the answer, a distance test against a missing zone fails without a separate null
  // check.
  return zone ? zone->transform()->position().x : 1e9f;
}

void NoteTrigger::ForgetZone(int s) {
  if (s >= 0 && s <= 1) zones_[static_cast<std::size_t>(s)] = nullptr;
}

void NoteTrigger::OnEnable() {
  if (side < 0 || side > 1) side = 0;
  // The last zone enabled on a side takes the slot from the one before.
  zones_[static_cast<std::size_t>(side)] = this;
  // ReviveSuccess clears the zone's working queues; none is filled, so there is nothing to clear.
}

void NoteTrigger::OnDisable() {
  for (std::size_t s = 0; s < zones_.size(); ++s)
    if (zones_[s] == this) zones_[s] = nullptr;
}

NoteObj* NoteTrigger::NoteOf(engine::Collider2D* part) {
  if (!part || !part->IsAlive()) return nullptr;
  const engine::Transform* parent = part->transform()->parent();
  return parent ? parent->gameObject()->GetComponent<NoteObj>() : nullptr;
}

// Runs once per collider, so a hold can post the same camera events again as its body and end cap
// arrive.
void NoteTrigger::OnTriggerEnter2D(engine::Collider2D* other) {
  NoteObj* note = NoteOf(other);
  if (!note) return;
  const std::string& part = other->gameObject()->name();
  if (note->Note_Who) {
    if (!note->playerSection) {
      SceneBus::PostNotification(GameSceneEvent::Note_Belong_Other, this);
    } else if (!NoteObj::CurSongHas(SongTrait::NoSideCamera) && !NoteObj::CurSongHas(SongTrait::CameraFollowsSinger)) {
      SceneBus::PostNotification(GameSceneEvent::Note_Belong_Self, this);
    }
    if (NoteObj::CurSongHas(SongTrait::TwoPlayerLights)) {
      if (ButtonEffect* lights = ButtonEffect::instance) {
        lights->isHero1 = !note->SceondHeroNote;
        lights->isHero2 = note->SceondHeroNote;
      }
      if (note->playerSection) {
        // The second hero's note sends a camera x of 0 in place of the player-side event.
        if (note->SceondHeroNote)
          FloatBus::PostNotification(GameSceneEvent::Camera_MOVEX, this, 0.0f);
        else
          SceneBus::PostNotification(GameSceneEvent::Note_Belong_Self, this);
      }
    }
  }
  // Sent for the opponent's notes too, unlike the flags below.
  SceneBus::PostNotification(note->Note_SpecialScene ? GameSceneEvent::SpecialSceneNear
                                                     : GameSceneEvent::SpecialSceneFar,
                             this);
  if (note->Note_Who) {
    if (part == "Head") note->IsTrigger = true;
    if (part == "Body" && note->NoteType != 0) note->IsBody = true;
  }
}

void NoteTrigger::OnTriggerExit2D(engine::Collider2D* other) {
  NoteObj* note = NoteOf(other);
  // A note already switched off, for example one returned to its pool, is left untouched.
  if (!note || !note->gameObject()->activeInHierarchy()) return;
  // A hold's head leaves the zone while the hold is still being played, so its flags must survive
  // this exit.
  if (note->Note_Who && note->NoteType == 0 && other->gameObject()->name() == "Head") {
    note->IsKeepDown = false;
    note->IsTrigger = false;
  }
}

void NoteTrigger::ResetClassState() {
  for (int s = 0; s < 2; ++s) NoteTrigger::ForgetZone(s);
}

// {"type": "NoteTrigger", "side": 0}
engine::Component* NoteTrigger::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  auto* zone = object.AddComponent<NoteTrigger>();
  if (!zone) return nullptr;
  fields.Read("side", zone->side);
  if (zone->side != 0 && zone->side != 1) {
    fields.Fail("side is 0 (lanes Left and Down) or 1 (lanes Up and Right)");
    return nullptr;
  }
  return zone;
}

}  // namespace game
