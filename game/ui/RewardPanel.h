#pragma once
// The daily reward on the main menu: 70 coins for a claim, or 210 after a rewarded ad. Either one
// stamps the day with the network date and closes the panel.
#include <cstdint>

#include "engine/core/Weak.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ui/UIBase.h"

namespace game {

class RewardPanel : public UIBase {
 public:
  static constexpr int kClaimCoins = 70;
  static constexpr int kVideoCoins = 210;
  /// Seconds before the claim button shows.
  static constexpr float kClaimDelaySeconds = 2;

  static constexpr const char* kClaimPath = "bg/claimBtn";
  static constexpr const char* kVideoPath = "bg/videoBtn";
  static constexpr const char* kCoinTextPath = "bg/coin/txt";
  static constexpr const char* kRewardTextPath = "bg/reward/txt";

  engine::Weak<engine::Button> adButton;          ///< the video button
  engine::Weak<engine::Text> coinTxt;             ///< the coin balance
  engine::Weak<engine::Text> rewardTxt;           ///< the reward amount
  engine::Weak<engine::GameObject> claimBtnObj;   ///< the claim button object

  /// Takes the 70 coins.
  void onClaim();
  /// A rewarded ad "UnlockSongVideo"; its success alone gives the 210 coins.
  void onVideoBtn();


 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Take(int coins, const char* tip);
  void ShowCoins();

  bool taken_ = false;  // this showing's reward was given
  std::uint32_t adRequest_ = 0;
};

}  // namespace game
