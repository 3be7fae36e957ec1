// The engine's own systems run in the order of their slots, whatever order the modules registered
// them in, and before the systems added later in the same phase.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/ResetRegistry.h"

using namespace engine;

namespace {
std::vector<std::string> ran;
int installs = 0;

void InstallUi() {
  ++installs;
  Engine::AddSystem(FramePhase::Input, [] { ran.push_back("ui"); });
}
void InstallInput() {
  ++installs;
  Engine::AddSystem(FramePhase::Input, [] { ran.push_back("input"); });
}
void InstallAudio() {
  ++installs;
  Engine::AddSystem(FramePhase::Input, [] { ran.push_back("audio"); });
}

class EngineSystems : public testing::Test {
 protected:
  void SetUp() override {
    ran.clear();
    installs = 0;
  }
  // Installers outlive resets: take the test's out of their slots again.
  void TearDown() override {
    for (EngineSystem slot : {EngineSystem::Input, EngineSystem::HeadlessAudio, EngineSystem::UiEvents})
      Engine::InstallSystem(slot, nullptr);
    ResetRegistry::ResetAll();
  }
};
}  // namespace

TEST_F(EngineSystems, RunInSlotOrderNotRegistrationOrderAndBeforeLaterSystems) {
  Engine::InstallSystem(EngineSystem::UiEvents, &InstallUi);
  Engine::InstallSystem(EngineSystem::Input, &InstallInput);
  Engine::InstallSystem(EngineSystem::HeadlessAudio, &InstallAudio);
  ResetRegistry::ResetAll();  // the engine reset runs the installers
  Engine::AddSystem(FramePhase::Input, [] { ran.push_back("runner"); });
  Engine::Step();
  EXPECT_EQ(ran, (std::vector<std::string>{"input", "audio", "ui", "runner"}));
}

TEST_F(EngineSystems, ASlotHoldsOneInstallerAndAnEmptySlotIsSkipped) {
  Engine::InstallSystem(EngineSystem::Input, &InstallInput);
  Engine::InstallSystem(EngineSystem::Input, &InstallInput);  // a module registered twice
  Engine::InstallSystem(EngineSystem::UiEvents, &InstallUi);
  Engine::InstallSystem(EngineSystem::UiEvents, nullptr);
  ResetRegistry::ResetAll();
  Engine::Step();
  EXPECT_EQ(installs, 1);
  EXPECT_EQ(ran, (std::vector<std::string>{"input"}));
}
