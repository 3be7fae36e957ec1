#pragma once
// How ad requests are answered, chosen with the setting "ad_standin": by the ad networks and the
// game's own ads, or by a fixed stand-in without asking them: no ad at all, interstitials only,
// rewarded ads that succeed after a delay or fail, or no answer ever.
#include <cstdint>
#include <string_view>

#include "engine/core/Result.h"

namespace game {

struct AdStandin {
  enum class Mode : std::uint8_t { Networks, None, Inter, RewardOk, RewardFail, Silent };

  /// Reads "networks", "none", "inter", "reward_ok:MS" (MS whole milliseconds of game time),
  /// "reward_fail" or "silent"; anything else is an error naming the value.
  static engine::Result<AdStandin> Parse(std::string_view text);
  /// The stand-in the setting names; a malformed value is logged as an error and "none" is kept.
  static AdStandin FromSettings();

  Mode mode = Mode::None;
  std::uint32_t rewardDelayMs = 0;  ///< reward_ok: game time from the request to the success answer
};

}  // namespace game
