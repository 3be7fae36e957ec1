#pragma once
// The store bridges of the desktop: store and rating pages open as web pages through the URL
// opener, and no installed app is ever known. Failures are logged and otherwise swallowed.
#include <string>
#include <string_view>

namespace game {

class PlatformTool {
 public:
  /// Opens the game's own store page.
  static void RateForUs();
  /// Opens the store page of `pkgName`; `marketPkg` names a store app, which the desktop has none of.
  static void Application_link(std::string_view pkgName, std::string_view marketPkg);
  /// An app with that package id is installed and is not a system app: never on the desktop.
  static bool InstalledApk(std::string_view pkgName);

  /// The store page of `pkgName`: the setting "store_url" followed by the escaped package id and
  /// this game's referrer.
  static std::string StoreLink(std::string_view pkgName);
};

}  // namespace game
