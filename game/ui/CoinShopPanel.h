#pragma once
// The coin shop: 70 coins for every completed rewarded ad, with the balance on show. A pressed video
// button rests for two seconds; the shop saves the player state when it closes.
#include "engine/core/Weak.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ui/UIBase.h"

namespace game {

class CoinShopPanel : public UIBase {
 public:
  static constexpr int kVideoCoins = 70;

  static constexpr const char* kVideoPath = "bg/item/videoBtn";
  static constexpr const char* kCoinTextPath = "bg/coin/txt";

  engine::Weak<engine::Button> videoBtn;  ///< the video item's button
  engine::Weak<engine::Text> coinTxt;     ///< the balance

  /// A rewarded ad "buy_coin_70"; its success alone adds the coins, saves and posts DataRefresh.
  void onVideo();
  /// Hides the panel, animated.
  void onClose();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ShowCoins();
};

}  // namespace game
