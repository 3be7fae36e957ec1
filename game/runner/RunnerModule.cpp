/*
 * Registers the tip component and the trace's reset with the engine, after the flow and UI
 * modules.
 */
#include "game/runner/RunnerModule.h"

#include <utility>

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/ResetRegistry.h"
#include "game/flow/FlowModule.h"
#include "game/runner/RunTrace.h"
#include "game/runner/TutorialTip.h"
#include "game/ui/UiModule.h"

namespace game {
namespace {
// Ending the trace on a reset drops its pointers to the caller's file and string.
constexpr engine::ResetRegistry::ResetFunction kResets[] = {&RunTrace::End};
}  // namespace

void RegisterRunnerModule() {
  static bool registered = false;
  // The flag is set before the work starts, so even a call made during registration returns here.
  if (std::exchange(registered, true)) return;
  RegisterFlowModule();
  RegisterUiModule();
  for (engine::ResetRegistry::ResetFunction reset : kResets) engine::ResetRegistry::Add(reset);
  engine::ComponentRegistry::Register("TutorialTip", &engine::PlainFactory<TutorialTip>);
}

}  // namespace game
