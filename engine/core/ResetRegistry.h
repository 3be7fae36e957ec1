#pragma once
// Class-wide values of the game register one reset function here; a fresh game (and every test)
// runs them all, so no run inherits another's flags.

namespace engine {

class ResetRegistry {
 public:
  using ResetFunction = void (*)();

  /// Adds a reset function; returns true so it can initialise a static registration constant.
  static bool Add(ResetFunction reset);
  /// Runs every registered reset function in registration order.
  static void ResetAll();
};

}  // namespace engine

/// Registers `fn` (a function of no arguments) once per program, at static initialisation.
#define VANTU_REGISTER_RESET(fn) \
  [[maybe_unused]] static const bool vantu_reset_registered_##fn = ::engine::ResetRegistry::Add(&fn)
