/*
 * Ties the content layer into the engine: it first registers the modules this one builds on, then
 * adds the reset functions of the content classes to engine::ResetRegistry in table order.
 */
#include "game/content/ContentModule.h"

#include <utility>

#include "engine/assets/AssetsModule.h"
#include "engine/core/CoreModule.h"
#include "engine/core/ResetRegistry.h"
#include "engine/platform/PlatformModule.h"
#include "game/content/DataManager.h"
#include "game/content/DownloadMgr.h"
#include "game/content/FileTool.h"
#include "game/content/JsonSong.h"
#include "game/content/NetworkChecker.h"
#include "game/content/NetworkTool.h"
#include "game/content/SaveData.h"
#include "game/content/SkinControllers.h"
#include "game/core/CoreModule.h"

namespace game {
namespace {
constexpr engine::ResetRegistry::ResetFunction kResets[] = {&DataManager::Reset, &JsonSong::Reset,
                                                            &SaveData::ResetClassState, &SkinControllers::ResetClassState,
                                                            &NetworkTool::ResetClassState, &NetworkChecker::ResetClassState,
                                                            &FileTool::ResetClassState, &DownloadMgr::ResetClassState};
}  // namespace

void RegisterContentModule() {
  static bool registered = false;
  // std::exchange sets the flag before any registration runs, so a second call returns here and no
  // reset is added twice.
  if (std::exchange(registered, true)) return;
  engine::RegisterCoreModule();
  engine::RegisterPlatformModule();
  engine::RegisterAssetsModule();
  // Unqualified inside namespace game, so this is the game's own core module, not the engine's
  // registered above.
  RegisterCoreModule();
  for (engine::ResetRegistry::ResetFunction reset : kResets) engine::ResetRegistry::Add(reset);
}

}  // namespace game
