#include "game/runner/RunnerModule.h"

#include <utility>

#include "engine/assets/AssetsModule.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/CoreModule.h"
#include "engine/core/ResetRegistry.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/platform/PlatformModule.h"
#include "engine/render/RenderModule.h"
#include "engine/tween/TweenModule.h"
#include "engine/ui/UiModule.h"
#include "game/content/ContentModule.h"
#include "game/core/CoreModule.h"
#include "game/flow/FlowModule.h"
#include "game/play/PlayModule.h"
#include "game/runner/RunDirector.h"
#include "game/runner/RunTrace.h"
#include "game/runner/TutorialTip.h"
#include "game/services/ServicesModule.h"

namespace game {
namespace {
constexpr engine::ResetRegistry::ResetFunction kResets[] = {&RunDirector::ResetClassState, &RunTrace::End};
}  // namespace

void RegisterRunnerModule() {
  static bool registered = false;
  if (std::exchange(registered, true)) return;
  engine::RegisterCoreModule();
  engine::RegisterPlatformModule();
  engine::RegisterAudioModule();
  engine::RegisterTweenModule();
  engine::RegisterRenderModule();
  engine::RegisterPhysicsModule();
  engine::RegisterUiModule();
  engine::RegisterAssetsModule();
  RegisterCoreModule();
  RegisterContentModule();
  RegisterServicesModule();
  RegisterPlayModule();
  RegisterFlowModule();
  for (engine::ResetRegistry::ResetFunction reset : kResets) engine::ResetRegistry::Add(reset);
  engine::ComponentRegistry::Register("TutorialTip", &engine::PlainFactory<TutorialTip>);
}

}  // namespace game
