#pragma once
// The records the machines share with their states: the sprite animator of the machine's object.
#include "engine/anim/Animator.h"
#include "engine/core/Weak.h"

namespace game {

/// Of PlayerFSM, RivalFSM, RivalFSM1 and the sight machines; bound before the first frame.
struct Parameter {
  engine::Weak<engine::Animator> animator;
};

/// Of PlayerFSM1, as Parameter.
struct Parameter2 {
  engine::Weak<engine::Animator> animator;
};

}  // namespace game
