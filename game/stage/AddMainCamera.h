#pragma once
// Gives the canvas on its object the scene's "UICamera" to render with.
#include "engine/core/Component.h"
#include "engine/core/Weak.h"
#include "engine/ui/Canvas.h"

namespace game {

class AddMainCamera : public engine::Component {
 public:
  engine::Weak<engine::Canvas> canv;  ///< its own canvas

 protected:
  void Start() override;
};

}  // namespace game
