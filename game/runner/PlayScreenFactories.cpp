// Prefab factories of the run-flow components that the play screen holds and that register none of
// their own yet: the run controller, the note field, the screen fit and the countdown picture.
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/PrefabFields.h"
#include "engine/core/GameObject.h"
#include "game/core/PlayController.h"
#include "game/core/TimeReady.h"
#include "game/play/BigBox.h"
#include "game/play/CameraSetting.h"

namespace game {
namespace {

template <class T>
engine::Component* Plain(engine::GameObject& o, engine::PrefabFields&) {
  return o.AddComponent<T>();
}

// {"type": "TimeReady", "Time3": sprite, "Time2": sprite, "Time1": sprite}; the object's Image is
// the countdown picture.
engine::Component* MakeTimeReady(engine::GameObject& o, engine::PrefabFields& f) {
  auto* ready = o.AddComponent<TimeReady>();
  f.ReadSprite("Time3", ready->Time3);
  f.ReadSprite("Time2", ready->Time2);
  f.ReadSprite("Time1", ready->Time1);
  return ready;
}

VANTU_COMPONENT(PlayController, "PlayController", &Plain<PlayController>);
VANTU_COMPONENT(BigBox, "BigBox", &Plain<BigBox>);
VANTU_COMPONENT(CameraSetting, "CameraSetting", &Plain<CameraSetting>);
VANTU_COMPONENT(TimeReady, "TimeReady", &MakeTimeReady);

}  // namespace
}  // namespace game
