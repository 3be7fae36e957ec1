/*
 * Keeps the player-facing English texts as compile-time string views that are read through the
 * type, without an instance.
 */
#pragma once
// Messages shown to the player in tips and captions.
#include <string_view>

namespace game {

struct GameStrings {
  static constexpr std::string_view checkNetworke = "Please check your network!";
  static constexpr std::string_view LackOfCoin = "Lack of coins!";
  static constexpr std::string_view connectserver = "Connect to the server...";
  static constexpr std::string_view loading = "Loading...";
  static constexpr std::string_view adLoading = "Ad is loading...";
  static constexpr std::string_view unlockSuccess = "Unlock success!";
  // Unlike checkNetworke, this text also asks the player to try again.
  static constexpr std::string_view checkNetworke_download = "Please check your network and try again!";
};

}  // namespace game
