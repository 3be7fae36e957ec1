/*
 * Connects the component names used in prefabs to the functions that build those components. Two
 * constant tables hold the factories and the reset functions, and RegisterStageModule copies them
 * into the engine's registries. It runs the play module's registration first and installs the note
 * layer hooks last.
 */
#include "game/stage/StageModule.h"

#include <string_view>
#include <utility>

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/ResetRegistry.h"
#include "game/play/PlayModule.h"
#include "game/stage/AddMainCamera.h"
#include "game/stage/BGManager.h"
#include "game/stage/BGcameraMove.h"
#include "game/stage/BgMaskArray.h"
#include "game/stage/BgMove.h"
#include "game/stage/CameraAdjustSize.h"
#include "game/stage/EffectManager.h"
#include "game/stage/MainCamera.h"
#include "game/stage/NoteLayerHooks.h"
#include "game/stage/PlayerFSM.h"
#include "game/stage/PlayerFSM1.h"
#include "game/stage/RivalFSM.h"
#include "game/stage/RivalFSM1.h"
#include "game/stage/SightObjFSM.h"
#include "game/stage/SightObjFSM1.h"
#include "game/stage/StageBeatLight.h"
#include "game/stage/StoryData.h"
#include "game/stage/dodge.h"
#include "game/stage/objmove.h"

namespace game {
namespace {

// The name is a view, not a copy; the table below fills it with string literals, which live as
// long as the program.
struct ComponentType {
  std::string_view name;  ///< as prefabs name it
  engine::ComponentFactory factory;
};

// A component that reads prefab fields needs its own FromPrefab here, as StageBeatLight does for
// its alphas and scale. Changing a name breaks the link to prefabs that use it.
constexpr ComponentType kComponents[] = {
    {"AddMainCamera", &engine::PlainFactory<AddMainCamera>},
    {"BGManager", &engine::PlainFactory<BGManager>},
    {"BGcameraMove", &engine::PlainFactory<BGcameraMove>},
    {"BgMaskArray", &BgMaskArray::FromPrefab},
    {"BgMove", &BgMove::FromPrefab},
    {"CameraAdjustSize", &engine::PlainFactory<CameraAdjustSize>},
    {"EffectManager", &engine::PlainFactory<EffectManager>},
    {"MainCamera", &engine::PlainFactory<MainCamera>},
    {"PlayerFSM", &PlayerFSM::FromPrefab},
    {"PlayerFSM1", &PlayerFSM1::FromPrefab},
    {"RivalFSM", &RivalFSM::FromPrefab},
    {"RivalFSM1", &engine::PlainFactory<RivalFSM1>},
    {"SightObjFSM", &engine::PlainFactory<SightObjFSM>},
    {"SightObjFSM1", &engine::PlainFactory<SightObjFSM1>},
    {"StageBeatLight", &StageBeatLight::FromPrefab},
    {"StoryData", &StoryData::FromPrefab},
    {"dodge", &dodge::FromPrefab},
    {"objmove", &objmove::FromPrefab},
};

// State held in class statics outlives the objects of a stage, so a class that keeps such state
// lists its reset here.
constexpr engine::ResetRegistry::ResetFunction kResets[] = {&BGcameraMove::ResetClassState};

}  // namespace

void RegisterStageModule() {
  static bool registered = false;
  // The flag is set before the work starts, so a call made from within the registrations below
  // also returns at once.
  if (std::exchange(registered, true)) return;
  RegisterPlayModule();
  for (engine::ResetRegistry::ResetFunction reset : kResets) engine::ResetRegistry::Add(reset);
  for (const ComponentType& type : kComponents) engine::ComponentRegistry::Register(type.name, type.factory);
  NoteLayerHooks::Install();
}

}  // namespace game
