#pragma once
// A component of the game scene: each time it becomes active it tells the ads that a game started
// (the banner switches to its standard form). With a fixed ad stand-in there is no banner to switch
// and nothing is posted, so such a run's event trace holds only the game's own events.
#include "engine/core/Component.h"

namespace game {

class AdsEvent : public engine::Component {
 protected:
  void OnEnable() override;
};

}  // namespace game
