#pragma once
// A note in play: it falls along its lane, judges itself against its side's sight and posts the result.

namespace game {

class NoteObj {
 public:
  /// Fall speed of every note in world units per second; set from the difficulty of a run's chart.
  static inline float MoveSpeed = 13;
};

}  // namespace game
