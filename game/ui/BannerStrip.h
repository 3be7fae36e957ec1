#pragma once
// The main network's banner as the desktop draws it: a strip across the bottom of the screen, as
// tall as the banner view's height in screen pixels, above the panels. A tap on it is the banner's
// click. Made on first use; shown and hidden through AdScreen.
#include "engine/core/Component.h"
#include "engine/core/Weak.h"

namespace game {

class BannerStrip : public engine::Component {
 public:
  /// The strip object "BannerStrip" with its picture "banner".
  static BannerStrip* Create();
  /// AdScreen's hooks.
  static void Show();
  static void Hide();

 protected:
  void Update() override;

 private:
  float shownHeight_ = -1;  ///< the height the strip was last laid out at, in screen pixels
  static inline engine::Weak<BannerStrip> made_;  ///< the object while it exists (Find skips inactive ones)
};

}  // namespace game
