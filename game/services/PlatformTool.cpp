#include "game/services/PlatformTool.h"

#include <cctype>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/platform/Settings.h"
#include "game/core/GameConfig.h"
#include "game/services/UrlOpener.h"

namespace game {
namespace {

// A package id from the promotion list may hold anything: escape all but the unreserved characters.
std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '.' || c == '_' || c == '-' || c == '~') {
      out += c;
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", byte);
      out += hex;
    }
  }
  return out;
}

void OpenStorePage(std::string_view pkgName) {
  const auto opened = UrlOpener::Open(PlatformTool::StoreLink(pkgName));
  if (!opened) engine::Log::Warning(opened.error().Message());
}

}  // namespace

std::string PlatformTool::StoreLink(std::string_view pkgName) {
  return engine::Settings::GetString("store_url") + Escaped(pkgName) + "&referrer=refer_from_vantu2";
}

void PlatformTool::RateForUs() { OpenStorePage(GameConfig::packName); }

void PlatformTool::Application_link(std::string_view pkgName, std::string_view marketPkg) {
  if (!marketPkg.empty()) engine::Log::Info("PlatformTool: store app \"" + std::string(marketPkg) + "\" not on this platform; opening the web page");
  OpenStorePage(pkgName);
}

bool PlatformTool::InstalledApk(std::string_view /*pkgName*/) { return false; }

}  // namespace game
