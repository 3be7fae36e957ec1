#pragma once
// The 2D trigger world. Each fixed step (0.02 s) it finds the pairs of colliders whose world boxes
// overlap (at least one a trigger, on different bodies) and compares them with the last step's:
// a new pair sends OnTriggerEnter2D to both sides, a pair that ended sends OnTriggerExit2D (exits
// first, then enters, in a fixed order). A collider that is disabled, deactivated or destroyed
// while overlapping sends its exits at that moment. Overlaps live in a list of fixed capacity,
// so a step allocates nothing. Main thread only.
#include <cstddef>

namespace engine {

class Collider2D;

class Physics2D {
 public:
  /// Most overlapping pairs tracked at once; pairs beyond it are dropped with a warning.
  static constexpr std::size_t kMaxOverlaps = 1024;

  /// Runs one step. The frame loop calls it in its FixedStep phase; tests may call it directly.
  static void Step();
  /// True when `a` and `b` overlapped at the last step (and neither has ended since).
  static bool IsTouching(const Collider2D* a, const Collider2D* b);
  /// Pairs overlapping now.
  static std::size_t overlapCount();
  /// Colliders alive (registered), whether active or not.
  static std::size_t colliderCount();

  /// Forgets the overlaps and queued events (a class-wide reset).
  static void ResetClassState();
  /// Adds Step to the FixedStep phase (the installer of EngineSystem::Physics).
  static void InstallFrameSystem();

 private:
  friend class Collider2D;
  static void Register(Collider2D* collider);
  /// A collider that is going away: forgets it without sending anything.
  static void Unregister(Collider2D* collider);
  /// Ends the collider's overlaps now and sends the exits.
  static void EndOverlaps(Collider2D* collider);
};

}  // namespace engine
