#pragma once
// Applies plays to notes and records the player's misses by lane, from the bus.
#include "engine/core/Component.h"

namespace game {

class NoteManager : public engine::Component {
 public:

 protected:
  /// Subscribes to NoteTrigger (play the note), Note_Btn_Up (the player lets go of a note) and
  /// NoteMiss (the lane's miss flag).
  void Awake() override;
};

}  // namespace game
