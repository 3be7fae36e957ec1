#pragma once
// A component of the game scene: each time it becomes active it tells the ads that a game started
// (the banner switches to its standard form).
#include "engine/core/Component.h"

namespace game {

class AdsEvent : public engine::Component {
 protected:
  void OnEnable() override;
};

}  // namespace game
