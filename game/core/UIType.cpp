/*
 * Turns a panel type into its member name, its UI name or its panel path, with one range check
 * guarding the table lookups.
 */
#include "game/core/UIType.h"

namespace game {
namespace {
// Indexed by the enumerator's value, so the order here has to follow UIType.
constexpr std::array<std::string_view, kUITypeCount> kMemberNames = {
    "SETTING", "GAME",  "MAIN",  "LOAD",     "TIP",      "GAMEOVER", "REVIVE",  "CALIBRATE",   "RATE",
    "PROTOCOL", "PAUSE", "SKIN", "MOREGAME", "REWARD",   "COINSHOP", "HPSHOP",  "OffNetPanel", "CHECKNET"};

bool Known(UIType type) {
  const auto index = static_cast<std::int32_t>(type);
  return index >= 0 && static_cast<std::size_t>(index) < kUITypeCount;
}
}  // namespace

std::string_view UITypeName(UIType type) {
  return Known(type) ? kMemberNames[static_cast<std::size_t>(type)] : std::string_view("?");
}

std::string_view UIName(UIType type) {
  return Known(type) ? UInames[static_cast<std::size_t>(type)] : std::string_view();
}

std::string PanelPath(UIType type) {
  // Without this test an unknown type would yield a path with empty name parts instead of an empty
  // string.
  if (!Known(type)) return {};
  const std::string_view name = UIName(type);
  std::string path = "UIPanel/";
  path.append(name).append("/").append(kPanelTemplateFolder).append("/").append(name);
  return path;
}

}  // namespace game
