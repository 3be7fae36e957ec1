#pragma once
// An optional zone that steers the left sight: when the head of a player's note enters it, the
// sight slides to the note's x in 0.1 s.
#include "engine/core/Component.h"
#include "engine/physics/TriggerListener.h"

namespace game {

class AINoteTrigger : public engine::Component, public engine::TriggerListener {
 public:
  /// Seconds the slide takes.
  static constexpr float kSlideSeconds = 0.1f;

  void OnTriggerEnter2D(engine::Collider2D* other) override;
  void OnTriggerExit2D(engine::Collider2D*) override {}
};

}  // namespace game
