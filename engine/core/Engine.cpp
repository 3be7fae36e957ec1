/*
 * Runs the game frame by frame: Step reads the clock, then calls the registered systems and the
 * Lifecycle, Routines and MainThreadQueue passes in a fixed order, with deferred destruction and
 * scene loading last. The loop's state sits in one LoopState, while the installers live in a
 * separate table that ResetState leaves alone, so it can empty the system lists and then fill them
 * again. Removing a system only marks its entry until the next frame begins.
 */
#include "engine/core/Engine.h"

#include <array>
#include <string_view>
#include <vector>

#include "engine/core/FrameTrace.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

// Correct only while EndOfFrame stays the last FramePhase, since phases index the systems array
// directly.
constexpr std::size_t kPhases = static_cast<std::size_t>(FramePhase::EndOfFrame) + 1;

struct SystemEntry {
  int id;
  Engine::System run;
};
struct PauseEntry {
  int id;
  Engine::PauseListener listener;
};

struct LoopState {
  std::array<std::vector<SystemEntry>, kPhases> systems;
  std::vector<PauseEntry> pauseListeners;
  std::unique_ptr<Clock> clock = std::make_unique<VirtualClock>();
  double lastNow = 0;
  bool hasLast = false;
  double fixedAccumulator = 0;
  double fixedTime = 0;
  // Shared by systems and pause listeners; starts at 1 because 0 marks a removed system.
  // ResetState does not rewind it, so an id kept from before a reset cannot match a later entry.
  int nextId = 1;
  bool headless = false;
  bool quit = false;
  bool paused = false;
  bool removedSystems = false;
};

LoopState& L() {
  static LoopState state;
  return state;
}

std::array<Engine::Installer, kEngineSystemCount>& Installers() {
  static std::array<Engine::Installer, kEngineSystemCount> installers{};
  return installers;
}

void RunInstallers() {
  for (Engine::Installer install : Installers())
    if (install != nullptr) install();
}

void RunSystems(FramePhase phase) {
  auto& list = L().systems[static_cast<std::size_t>(phase)];
  // Taken before the loop, so a system added to this phase meanwhile waits for its next turn,
  // while one removed meanwhile has id 0 and is skipped.
  const std::size_t count = list.size();
  for (std::size_t i = 0; i < count; ++i)
    if (list[i].id != 0) list[i].run();
}

void PruneSystems() {
  if (!L().removedSystems) return;
  for (auto& list : L().systems) std::erase_if(list, [](const SystemEntry& e) { return e.id == 0; });
  L().removedSystems = false;
}

}  // namespace

void Engine::Initialize(std::unique_ptr<Clock> clock) {
  SetClock(clock ? std::move(clock) : std::make_unique<VirtualClock>());
  L().quit = false;
  RunInstallers();
}

void Engine::Shutdown() {
  Routines::StopEverything();
  for (Scene* scene : {SceneManager::activeScene(), SceneManager::dontDestroyOnLoadScene()}) {
    std::vector<GameObject*> roots;
    scene->GetRootObjects(roots);
    for (GameObject* root : roots) Object::Destroy(root);
  }
  // Runs while the system and pause lists are still filled, so a destroy hook can still remove its
  // own entries.
  Lifecycle::ProcessDestroyed();
  MainThreadQueue::Clear();
  for (auto& list : L().systems) list.clear();
  L().pauseListeners.clear();
}

void Engine::Step() {
  FrameTrace::BeginFrame();
  // Each phase's time goes to the frame trace when it is written (FrameTrace.h).
  const bool traced = FrameTrace::enabled();
  int64_t phaseBegin = traced ? FrameTrace::Now() : 0;
  auto phaseEnd = [&](std::string_view name) {
    if (!traced) return;
    FrameTrace::Span(name, phaseBegin);
    phaseBegin = FrameTrace::Now();
  };
  LoopState& s = L();
  // With no previous reading, the baseline is taken before BeginFrame, so the first delta covers
  // only what BeginFrame adds.
  if (!s.hasLast) {
    s.lastNow = s.clock->Now();
    s.hasLast = true;
  }
  s.clock->BeginFrame();
  const double now = s.clock->Now();
  Time::BeginFrame(now - s.lastNow);
  s.lastNow = now;
  PruneSystems();
  phaseEnd("phase:Clock");

  RunSystems(FramePhase::Input);
  phaseEnd("phase:Input");
  Lifecycle::RunPendingStarts();
  phaseEnd("phase:Start");

  s.fixedAccumulator += Time::deltaTime();
  const double step = Time::fixedDeltaTime();
  // The 1e-9 absorbs rounding. With 1/60 s deltas and a 0.02 s step, the first frame runs no step
  // and carries 0.0167; the second reaches 0.0333, runs one and carries 0.0133. The sixth frame
  // reaches 0.02, where a sum a hair short would otherwise put the step off by a frame.
  while (s.fixedAccumulator + 1e-9 >= step) {
    s.fixedAccumulator -= step;
    s.fixedTime += step;
    Time::SetFixedStep(true, s.fixedTime);
    Lifecycle::RunFixedUpdate();
    RunSystems(FramePhase::FixedStep);
    RunSystems(FramePhase::AfterFixedStep);
    Time::SetFixedStep(false, s.fixedTime);
  }
  phaseEnd("phase:Fixed");

  // Catches components enabled during the fixed steps, so their Start still comes before their
  // first Update.
  Lifecycle::RunPendingStarts();
  phaseEnd("phase:Start");
  RunSystems(FramePhase::Update);
  Lifecycle::RunUpdate();
  phaseEnd("phase:Update");
  Routines::RunFramePass();
  phaseEnd("phase:Routines");
  RunSystems(FramePhase::Animation);
  Lifecycle::RunLateUpdate();
  RunSystems(FramePhase::LateUpdate);
  RunSystems(FramePhase::Tweens);
  phaseEnd("phase:Animation");
  RunSystems(FramePhase::Render);
  phaseEnd("phase:Render");
  Routines::RunEndOfFramePass();
  RunSystems(FramePhase::EndOfFrame);
  MainThreadQueue::Drain();
  phaseEnd("phase:EndOfFrame");
  Lifecycle::ProcessDestroyed();
  SceneManager::ProcessPendingLoad();
  phaseEnd("phase:SceneLoad");
  FrameTrace::EndFrame();
}

bool Engine::RunUntil(const std::function<bool()>& done, int maxFrames) {
  for (int frame = 0; maxFrames < 0 || frame < maxFrames; ++frame) {
    // Tested before the step, so a quit requested during a frame whose done() is true still
    // returns true.
    if (L().quit) return false;
    Step();
    if (done()) return true;
  }
  return false;
}

int Engine::AddSystem(FramePhase phase, System system) {
  const int id = L().nextId++;
  L().systems[static_cast<std::size_t>(phase)].push_back(SystemEntry{id, std::move(system)});
  return id;
}

void Engine::RemoveSystem(int id) {
  // 0 would match the entries already marked as removed.
  if (id == 0) return;
  for (auto& list : L().systems)
    for (auto& entry : list)
      if (entry.id == id) {
        entry.id = 0;  // pruned at the start of the next frame, never while a phase runs
        L().removedSystems = true;
      }
}

void Engine::InstallSystem(EngineSystem slot, Installer installer) {
  Installers()[static_cast<std::size_t>(slot)] = installer;
}

int Engine::AddApplicationPause(PauseListener listener) {
  const int id = L().nextId++;
  L().pauseListeners.push_back(PauseEntry{id, std::move(listener)});
  return id;
}

void Engine::RemoveApplicationPause(int id) {
  std::erase_if(L().pauseListeners, [id](const PauseEntry& e) { return e.id == id; });
}

void Engine::SetApplicationPaused(bool paused) {
  if (L().paused == paused) return;
  // Stored before the hooks run, so applicationPaused() already gives the new value inside them.
  L().paused = paused;
  Lifecycle::RunApplicationPause(paused);
  const std::size_t count = L().pauseListeners.size();
  for (std::size_t i = 0; i < count && i < L().pauseListeners.size(); ++i) L().pauseListeners[i].listener(paused);
}

bool Engine::applicationPaused() { return L().paused; }

void Engine::SetClock(std::unique_ptr<Clock> clock) {
  // Keeps the stored clock non-null, which Step and clock() rely on when they dereference it
  // unchecked.
  if (!clock) return;
  L().clock = std::move(clock);
  // Forces a new baseline; otherwise going from a clock at 100 s to one at 0 would give a delta of
  // -100 s.
  L().hasLast = false;
}

Clock& Engine::clock() { return *L().clock; }
bool Engine::headless() { return L().headless; }
void Engine::SetHeadless(bool headless) { L().headless = headless; }
void Engine::RequestQuit() { L().quit = true; }
bool Engine::quitRequested() { return L().quit; }

void Engine::ResetState() {
  Routines::StopEverything();
  SceneManager::Reset();  // frees every object without hooks
  MainThreadQueue::Clear();
  Time::Reset();
  Random::Seed(Random::kDefaultSeed);
  LoopState& s = L();
  for (auto& list : s.systems) list.clear();
  s.pauseListeners.clear();
  s.clock = std::make_unique<VirtualClock>();
  s.hasLast = false;
  s.fixedAccumulator = s.fixedTime = 0;
  s.headless = s.quit = s.paused = s.removedSystems = false;
  RunInstallers();
}

}  // namespace engine
