/*
 * Posts OnEnterGame whenever its component is enabled, passing itself along, provided the ad
 * controller says it uses the networks.
 */
#include "game/services/AdsEvent.h"

#include "engine/core/Log.h"
#include "game/core/EventManager.h"
#include "game/services/AdController.h"

namespace game {

void AdsEvent::OnEnable() {
  engine::Log::Info("AdsEvent: the game scene is active");
  if (!AdController::Instance().UsesNetworks()) return;
  EventManager<GameEventForAds>::PostNotification(GameEventForAds::OnEnterGame, this);
}

}  // namespace game
