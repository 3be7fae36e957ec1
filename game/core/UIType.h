#pragma once
// The panels of the menus and pop-ups, by identifier. A panel's asset name is the entry of UInames
// at its index; it is loaded from "UIPanel/<name>/prefab/<name>".
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace game {

enum class UIType : std::int32_t {
  SETTING = 0,
  GAME = 1,
  MAIN = 2,
  LOAD = 3,
  TIP = 4,
  GAMEOVER = 5,
  REVIVE = 6,
  CALIBRATE = 7,
  RATE = 8,
  PROTOCOL = 9,
  PAUSE = 10,
  SKIN = 11,
  MOREGAME = 12,
  REWARD = 13,
  COINSHOP = 14,
  HPSHOP = 15,
  OffNetPanel = 16,
  CHECKNET = 17,
};

inline constexpr std::size_t kUITypeCount = 18;

/// The asset names of the panels, by UIType.
inline constexpr std::array<std::string_view, kUITypeCount> UInames = {
    "SettingPanel",  "GamePanel",   "MainPanel",     "LoadPanel",     "TipPanel",      "GameOverPanel",
    "RevivePanel",   "CalibratePanel", "RatePanel",  "ProtocolPanel", "PausePanel",    "SkinPanel",
    "MoreGamePanel", "RewardPanel", "CoinShopPanel", "HpShopPanel",   "OffNetPanel",   "CheckNetPanel"};

/// The folder of every panel's template, between its name folder and its file.
inline constexpr std::string_view kPanelTemplateFolder = "prefab";

/// The member's name ("SETTING", "OffNetPanel"); "?" for a value outside the enumeration.
std::string_view UITypeName(UIType type);
/// The asset name of a panel; empty for a value outside the enumeration.
std::string_view UIName(UIType type);
/// The resource path of a panel's template ("UIPanel/TipPanel/prefab/TipPanel"); empty for a
/// value outside the enumeration.
std::string PanelPath(UIType type);

}  // namespace game
