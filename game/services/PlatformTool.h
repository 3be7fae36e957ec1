#pragma once
// The store bridges of the desktop: store and rating pages open as web pages through the URL
// opener, and the setting "installed_apps" says which apps are installed. Failures are logged and
// otherwise swallowed.
#include <string>
#include <string_view>

namespace game {

class PlatformTool {
 public:
  /// Opens the game's own store page.
  static void RateForUs();
  /// Opens the store page of `pkgName`; `marketPkg` names a store app, which the desktop has none
  /// of. A package id that is not one opens nothing (a warning).
  static void Application_link(std::string_view pkgName, std::string_view marketPkg);
  /// An app with that package id is installed and is not a system app: it is listed in
  /// "installed_apps" without the "system:" mark.
  static bool InstalledApk(std::string_view pkgName);

  /// The store page of `pkgName`: the setting "store_url" with each "{package}" replaced by the id;
  /// a setting without the placeholder gets the id and this game's referrer appended.
  static std::string StoreLink(std::string_view pkgName);
  /// A package id: dot-separated words of lower-case letters, digits and '_', each starting with a
  /// letter, at least two of them ("rozav.ivud.vantu").
  static bool IsPackageId(std::string_view id);
};

}  // namespace game
