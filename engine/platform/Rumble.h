#pragma once
// The desktop's vibration: the first connected game controller rumbles, both motors at one fixed
// strength, for as long as asked. SDL's game controller support starts at the first request, never
// in a headless run (which leaves the player's controllers alone); controllers are opened as they
// appear and let go once unplugged.
#include <cstdint>

namespace engine {

class Rumble {
 public:
  /// Both motors' strength, of 0xFFFF.
  static constexpr std::uint16_t kStrength = 0xC000;

  /// Rumbles the first connected game controller that can for `milliseconds` (SDL ends it).
  /// False when none can: none connected, none with motors, a headless run, or SDL's game controller
  /// support does not start.
  static bool Play(std::uint32_t milliseconds);
  /// Stops the rumble of every open controller.
  static void Stop();
  /// Game controllers open now.
  static int OpenCount();
  /// Lets every controller go (a class-wide reset); SDL's game controller support stays started.
  static void ResetClassState();
};

}  // namespace engine
