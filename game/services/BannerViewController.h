#pragma once
// The main network's banner view. Until the network is in place loading the banner is logged and
// the standard banner is only marked as the current form.
namespace game {

class BannerViewController {
 public:
  static BannerViewController& Instance();
  /// Forgets the current form (a fresh game).
  static void ResetClassState();

  /// Loads the standard banner.
  void LoadAdOrigin();
  /// Marks the standard banner as the current form.
  void SetIsBannerOrigin();
  bool IsBannerOrigin() const { return isBannerOrigin_; }

 private:
  bool isBannerOrigin_ = false;
};

}  // namespace game
