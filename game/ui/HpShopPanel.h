#pragma once
// The health shop: five completed rewarded ads raise the player's health points by one, once per
// saved game. The item shows the ads watched ("3/5") and, once used up, its sold-out look. A
// pressed video button rests for two seconds; the shop saves the player state when it closes.
#include <array>

#include "engine/core/GameObject.h"
#include "engine/core/Weak.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ui/UIBase.h"

namespace game {

class HpShopPanel : public UIBase {
 public:
  /// Completed ads that earn the extra health point.
  static constexpr int kVideosForHealth = 5;

  static constexpr const char* kVideoPath = "bg/item/neverbuy/videoBtn";
  static constexpr const char* kVideoTextPath = "bg/item/videotext";
  static constexpr const char* kNeverBuyPath = "bg/item/neverbuy";
  static constexpr const char* kOverBuyPath = "bg/item/overbuy";
  static constexpr const char* kHpTextPath = "bg/hp/txt";

  engine::Weak<engine::Button> videoBtn;   ///< the video item's button
  engine::Weak<engine::Text> videotext;    ///< its progress, "{0}/5"
  /// Item looks: open and used up. The health item is the first entry of each.
  std::array<engine::Weak<engine::GameObject>, 3> neverbuy, overbuy;
  engine::Weak<engine::Text> hpTxt;        ///< the health points owned

  /// A rewarded ad "buy_health_1_watach{n}" with the ads watched so far; its success counts one.
  void onVideo();
  /// Hides the panel, animated.
  void onClose();
  /// The item's progress and look from the saved state.
  void InitthisData();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace game
