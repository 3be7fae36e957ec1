/*
 * Opens store pages through UrlOpener and tells whether an app is listed as installed. RateForUs
 * and Application_link both end in OpenStorePage, which checks the id before StoreLink puts it
 * into the address.
 */
#include "game/services/PlatformTool.h"

#include "engine/core/Log.h"
#include "engine/platform/Settings.h"
#include "game/core/GameConfig.h"
#include "game/services/UrlOpener.h"

namespace game {
namespace {

constexpr std::string_view kPlaceholder = "{package}";

void OpenStorePage(std::string_view pkgName) {
  // StoreLink inserts the id unescaped, so this check keeps characters such as '&' or '/' out of
  // the address.
  if (!PlatformTool::IsPackageId(pkgName)) {
    engine::Log::Warning("PlatformTool: \"" + std::string(pkgName) + "\" is no package id; no store page opened");
    return;
  }
  const auto opened = UrlOpener::Open(PlatformTool::StoreLink(pkgName));
  if (!opened) engine::Log::Warning(opened.error().Message());
}

}  // namespace

bool PlatformTool::IsPackageId(std::string_view id) {
  int words = 0;
  // True while a word still lacks its first character, so ".a", "a..b" and "a.b." all fail.
  // "com.app1" passes with two words, "com.1app" fails on its digit and "com" on the final count.
  bool wordStart = true;
  for (const char c : id) {
    if (c == '.') {
      if (wordStart) return false;
      wordStart = true;
      continue;
    }
    const bool letter = c >= 'a' && c <= 'z';
    if (wordStart) {
      if (!letter) return false;
      wordStart = false;
      ++words;
    } else if (!letter && !(c >= '0' && c <= '9') && c != '_') {
      return false;
    }
  }
  return !wordStart && words >= 2;
}

std::string PlatformTool::StoreLink(std::string_view pkgName) {
  std::string link = engine::Settings::GetString("store_url");
  if (link.find(kPlaceholder) == std::string::npos) return link + std::string(pkgName) + "&referrer=refer_from_vantu2";
  // The search resumes behind the inserted id, so the id's own text is not scanned again.
  for (std::size_t at = link.find(kPlaceholder); at != std::string::npos; at = link.find(kPlaceholder, at + pkgName.size()))
    link.replace(at, kPlaceholder.size(), pkgName);
  return link;
}

void PlatformTool::RateForUs() { OpenStorePage(GameConfig::packName); }

void PlatformTool::Application_link(std::string_view pkgName, std::string_view marketPkg) {
  if (!marketPkg.empty()) engine::Log::Info("PlatformTool: store app \"" + std::string(marketPkg) + "\" not on this platform; opening the web page");
  OpenStorePage(pkgName);
}

bool PlatformTool::InstalledApk(std::string_view pkgName) {
  if (!IsPackageId(pkgName)) return false;  // nor is a "system:" entry ever one
  for (const std::string& app : engine::Settings::GetStringList("installed_apps"))
    if (app == pkgName) return true;
  return false;
}

}  // namespace game
