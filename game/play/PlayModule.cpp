/*
 * Connects note play to the engine through two constant tables, one of component factories by
 * prefab name and one of reset functions. RegisterPlayModule first registers the modules this one
 * builds on, then walks both tables. A new component type needs a row in the first table before a
 * prefab can name it, and a row in the second if it keeps class-wide state.
 */
#include "game/play/PlayModule.h"

#include <string_view>
#include <utility>

#include "engine/assets/AssetsModule.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/ResetRegistry.h"
#include "game/play/AINoteTrigger.h"
#include "game/play/AnimationRequests.h"
#include "game/play/BigBox.h"
#include "game/play/ButtonEffect.h"
#include "game/play/CameraSetting.h"
#include "game/play/GameDataUI.h"
#include "game/play/GradeEffect.h"
#include "game/play/NoteEntrance.h"
#include "game/play/NoteManager.h"
#include "game/play/NoteObj.h"
#include "game/play/NotePool.h"
#include "game/play/NoteTrigger.h"
#include "game/play/OnPlayTouchArea.h"
#include "game/play/SightControl.h"
#include "game/play/TextEffect.h"
#include "game/play/TouchControl.h"
#include "game/play/TouchControl_1.h"
#include "game/play/TouchEffect.h"
#include "game/services/ServicesModule.h"

namespace game {
namespace {

struct ComponentType {
  std::string_view name;  ///< as prefabs name it
  engine::ComponentFactory factory;
};

// Types with a FromPrefab of their own read fields from the prefab entry, as NoteTrigger does with
// "side"; the others go through the shared PlainFactory. The names are the "type" values in prefab
// data, so changing one breaks the prefabs that use it.
constexpr ComponentType kComponents[] = {
    {"AINoteTrigger", &engine::PlainFactory<AINoteTrigger>},
    {"BigBox", &engine::PlainFactory<BigBox>},
    {"ButtonEffect", &engine::PlainFactory<ButtonEffect>},
    {"CameraSetting", &engine::PlainFactory<CameraSetting>},
    {"GameDataUI", &engine::PlainFactory<GameDataUI>},
    {"GradeEffect", &GradeEffect::FromPrefab},
    {"NoteEntrance", &NoteEntrance::FromPrefab},
    {"NoteManager", &engine::PlainFactory<NoteManager>},
    {"NoteObj", &NoteObj::FromPrefab},
    {"NotePool", &NotePool::FromPrefab},
    {"NoteTrigger", &NoteTrigger::FromPrefab},
    {"OnPlayTouchArea", &engine::PlainFactory<OnPlayTouchArea>},
    {"TextEffect", &TextEffect::FromPrefab},
    {"TouchControl", &TouchControl::FromPrefab},
    {"TouchControl_1", &TouchControl_1::FromPrefab},
    {"TouchEffect", &TouchEffect::FromPrefab},
};

// Not a mirror of the table above: SightControl and the animation requests have state to reset but
// no factory row here.
constexpr engine::ResetRegistry::ResetFunction kResets[] = {
    &ResetAnimationRequests,         &BigBox::ResetClassState,       &CameraSetting::ResetClassState,
    &GameDataUI::ResetClassState,    &NoteEntrance::ResetClassState, &NoteObj::ResetClassState,
    &NotePool::ResetClassState,      &NoteTrigger::ResetClassState,  &SightControl::ResetClassState,
    &TouchControl::ResetClassState,  &TouchControl_1::ResetClassState, &TouchEffect::ResetClassState,
};

}  // namespace

void RegisterPlayModule() {
  static bool registered = false;
  // The flag is set before any work, so a repeated call, even one made during registration,
  // returns at once and nothing is added twice.
  if (std::exchange(registered, true)) return;
  RegisterServicesModule();
  engine::RegisterAssetsModule();
  for (engine::ResetRegistry::ResetFunction reset : kResets) engine::ResetRegistry::Add(reset);
  for (const ComponentType& type : kComponents) engine::ComponentRegistry::Register(type.name, type.factory);
}

}  // namespace game
