#pragma once
// Class-wide values of the game register one reset function here; a fresh game (and every test)
// runs them all, so no run inherits another's flags. Each module's registration function adds its
// resets (engine/<folder>/<Folder>Module.cpp), the modules it depends on first.

namespace engine {

class ResetRegistry {
 public:
  using ResetFunction = void (*)();

  /// Adds a reset function; returns true, so a class can register lazily in a function-local static.
  static bool Add(ResetFunction reset);
  /// Runs every registered reset function in registration order.
  static void ResetAll();
};

}  // namespace engine
