/*
 * Connects the game bus to the notes: a posted hit, release or miss is applied to the note it
 * carries or to the class-wide miss flag of its lane.
 */
#include "game/play/NoteManager.h"

#include "engine/assets/PrefabFields.h"
#include "engine/core/GameObject.h"
#include "game/core/EventManager.h"
#include "game/play/NoteObj.h"

namespace game {
namespace {
using NoteBus = EventManager<GameSceneEvent, NoteObj*>;
}  // namespace

void NoteManager::Awake() {
  NoteBus::AddListener(GameSceneEvent::NoteTrigger, this, [](engine::Component*, NoteObj* const& note) {
    if (note && note->IsAlive()) note->Trigger();
  });
  NoteBus::AddListener(GameSceneEvent::Note_Btn_Up, this, [](engine::Component*, NoteObj* const& note) {
    // Without IsKeepDown the note's HoldStep no longer runs for it.
    if (note && note->IsAlive() && note->Note_Who) note->IsKeepDown = false;
  });
  NoteBus::AddListener(GameSceneEvent::NoteMiss, this, [](engine::Component*, NoteObj* const& note) {
    // Opponent notes set no flag; a shadow note that was hit does, since NoteObj::PlayerGrade
    // posts it as a miss.
    if (!note || !note->Note_Who) return;
    switch (note->Note_Type) {
      case 0: NoteObj::IsMiss_Left = true; break;
      case 1: NoteObj::IsMiss_Down = true; break;
      case 2: NoteObj::IsMiss_Up = true; break;
      case 3: NoteObj::IsMiss_Right = true; break;
      default: break;
    }
  });
}

}  // namespace game
