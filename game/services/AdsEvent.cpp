#include "game/services/AdsEvent.h"

#include "engine/core/Log.h"
#include "game/core/EventManager.h"

namespace game {

void AdsEvent::OnEnable() {
  engine::Log::Info("AdsEvent: the game scene is active");
  EventManager<GameEventForAds>::PostNotification(GameEventForAds::OnEnterGame, this);
}

}  // namespace game
