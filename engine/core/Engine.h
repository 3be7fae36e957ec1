#pragma once
// The frame loop, shared by the window and the headless driver. One Step is one frame:
//   Input systems → Start of newly enabled components → fixed steps (0.02 s of scaled time each:
//   FixedUpdate, then FixedStep and AfterFixedStep systems) → Update systems, then Update →
//   routines → Animation systems → LateUpdate, then LateUpdate systems → Tweens systems → Render systems →
//   end-of-frame routines → EndOfFrame systems → main-thread queue → deferred destruction →
//   pending scene load.
// Modules plug in with InstallSystem (their slot in EngineSystem.h) and AddSystem; engine/core knows
// none of them.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/Callback.h"
#include "engine/core/Clock.h"
#include "engine/core/EngineSystem.h"

namespace engine {

enum class FramePhase { Input, FixedStep, AfterFixedStep, Update, Animation, LateUpdate, Tweens, Render, EndOfFrame };

class Engine {
 public:
  using System = Callback<void()>;
  using PauseListener = Callback<void(bool)>;
  /// A module's installer: adds its system. Runs at Initialize and after every engine reset.
  using Installer = void (*)();

  /// Starts the loop on `clock` (nullptr: a VirtualClock of 1/60 s). Without Initialize, Step runs
  /// on the default virtual clock.
  static void Initialize(std::unique_ptr<Clock> clock = nullptr);
  /// Destroys every object with its hooks, stops routines and drops the systems.
  static void Shutdown();
  /// Runs one frame.
  static void Step();
  /// Steps until `done()` is true after a frame (true), quit is requested, or `maxFrames` frames
  /// have run (false; negative: no limit).
  static bool RunUntil(const std::function<bool()>& done, int maxFrames = -1);

  /// Adds a system to a phase; systems of a phase run in the order added. Returns an id for
  /// RemoveSystem. A system added during a frame first runs at its phase's next turn.
  static int AddSystem(FramePhase phase, System system);
  static void RemoveSystem(int id);
  /// Puts a module's installer in its slot (a module's registration function; again: replaced).
  /// Initialize and every engine reset run the installers in slot order, never in the order the
  /// modules registered, so the systems they add keep the order of EngineSystem.
  static void InstallSystem(EngineSystem slot, Installer installer);

  /// Called with true when the application loses focus, false when it regains it (after the
  /// components' OnApplicationPause). Returns an id for RemoveApplicationPause.
  static int AddApplicationPause(PauseListener listener);
  static void RemoveApplicationPause(int id);
  /// Reports a focus change (the window's input system, or a test); repeated values are ignored.
  static void SetApplicationPaused(bool paused);
  static bool applicationPaused();

  /// The clock the loop reads; replacing it keeps the current frame times.
  static void SetClock(std::unique_ptr<Clock> clock);
  static Clock& clock();
  /// True when the headless driver runs the loop (for engine modules: render nothing, virtual audio).
  static bool headless();
  static void SetHeadless(bool headless);

  static void RequestQuit();
  static bool quitRequested();

  /// Back to an empty world: objects freed without hooks, routines stopped, scenes and listeners
  /// forgotten, time, queue, random seed and clock back to their defaults, installers run again.
  /// Registered with the ResetRegistry first of all (engine::RegisterCoreModule).
  static void ResetState();
};

}  // namespace engine
