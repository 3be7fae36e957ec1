/*
 * Makes the flow layer known to the engine: its components by prefab name, and the functions that
 * return its classes to a fresh state. RegisterFlowModule registers the stage module first, then
 * walks the two tables, so a new component or reset needs only a table entry.
 */
#include "game/flow/FlowModule.h"

#include <string_view>
#include <utility>

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/ResetRegistry.h"
#include "game/flow/GameManager.h"
#include "game/flow/KeyBindings.h"
#include "game/flow/LoadScene.h"
#include "game/flow/PlayController.h"
#include "game/flow/TimeReady.h"
#include "game/stage/StageModule.h"

namespace game {
namespace {

struct ComponentType {
  std::string_view name;  ///< as prefabs name it
  engine::ComponentFactory factory;
};

constexpr ComponentType kComponents[] = {
    {"PlayController", &engine::PlainFactory<PlayController>},
    {"TimeReady", &TimeReady::FromPrefab},
};

constexpr engine::ResetRegistry::ResetFunction kResets[] = {&GameManager::Reset, &TimeReady::ResetClassState,
                                                            &LoadScene::ResetClassState, &KeyBindings::ResetClassState};

}  // namespace

void RegisterFlowModule() {
  static bool registered = false;
  // The flag is set before the work starts, so a repeated call returns at once and adds nothing
  // twice.
  if (std::exchange(registered, true)) return;
  RegisterStageModule();
  for (engine::ResetRegistry::ResetFunction reset : kResets) engine::ResetRegistry::Add(reset);
  for (const ComponentType& type : kComponents) engine::ComponentRegistry::Register(type.name, type.factory);
}

}  // namespace game
