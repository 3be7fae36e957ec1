#pragma once
// A kinematic body: the colliders on its object and below it move with it as one body, so they
// never report overlaps with one another (a note's "Head", "Body" and "End"). Triggers need no
// body: any two colliders on different bodies pair when at least one of them is a trigger.
#include "engine/core/Component.h"

namespace engine {

class Rigidbody2D : public Component {
 public:
  /// Always true for now: bodies are moved by their transforms, never by forces.
  bool isKinematic = true;
};

}  // namespace engine
