#pragma once
// The main network's app-open ad. Until the network is in place no app-open ad is ever loaded, so
// showing one only logs the request.
namespace game {

class AppOpenAdController {
 public:
  static AppOpenAdController& Instance();

  /// Shows the app-open ad when one is loaded.
  void ShowAd();
};

}  // namespace game
