/*
 * Turns the text of the ad_standin setting into a mode and a delay. Parse does the matching and
 * returns an error for other text; FromSettings logs that error and falls back to the default, so
 * its callers always get a usable value.
 */
#include "game/services/AdStandin.h"

#include <charconv>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Settings.h"

namespace game {

engine::Result<AdStandin> AdStandin::Parse(std::string_view text) {
  using Mode = AdStandin::Mode;
  if (text == "networks") return AdStandin{Mode::Networks, 0};
  if (text == "none") return AdStandin{Mode::None, 0};
  if (text == "inter") return AdStandin{Mode::Inter, 0};
  if (text == "reward_fail") return AdStandin{Mode::RewardFail, 0};
  if (text == "silent") return AdStandin{Mode::Silent, 0};
  constexpr std::string_view kRewardOk = "reward_ok:";
  // "reward_ok:1500" leaves the digits "1500" and gives a delay of 1500 ms.
  if (text.starts_with(kRewardOk)) {
    const std::string_view digits = text.substr(kRewardOk.size());
    std::uint32_t ms = 0;
    const auto [end, failed] = std::from_chars(digits.data(), digits.data() + digits.size(), ms);
    // The rest must be one whole number that fits 32 bits: "reward_ok:", "reward_ok:-5" and
    // "reward_ok:15s" all fall through to the error.
    if (!digits.empty() && failed == std::errc() && end == digits.data() + digits.size()) {
      return AdStandin{Mode::RewardOk, ms};
    }
  }
  return engine::Error{"ad_standin wants networks, none, inter, reward_ok:MS, reward_fail or silent, got \"" +
                       std::string(text) + "\""};
}

AdStandin AdStandin::FromSettings() {
  auto parsed = Parse(engine::Settings::GetString("ad_standin"));
  if (!parsed) {
    engine::Log::Error("Settings: " + parsed.error().Message() + "; using none");
    // The member defaults are mode None and delay 0, the same as parsing "none".
    return AdStandin{};
  }
  return parsed.value();
}

}  // namespace game
