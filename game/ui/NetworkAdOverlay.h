#pragma once
// The full-screen ad of a network's stand-in: a generic advertisement card with the "AD" badge, a
// countdown ring and a close button, above every panel. It runs the countdown on unscaled time
// (rewarded ads earn their reward as it ends) and reports taps: the card is the ad's click, the
// close button closes it (a rewarded ad at any time, early without the reward; any other ad once
// the countdown ended). The state is AdScreen's; this only draws it. Made on first use.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Weak.h"
#include "engine/ui/Text.h"

namespace game {

class NetworkAdOverlay : public engine::Component {
 public:
  /// The overlay object "NetworkAdOverlay": its card "bg", "badge", "title", "countdown" (with its
  /// "time" text) and "closeBtn".
  static NetworkAdOverlay* Create();
  /// AdScreen's hooks: show the overlay for the ad just opened, or hide it.
  static bool Open();
  static void Close();

  engine::Weak<engine::GameObject> countdown, closeBtn;
  engine::Weak<engine::Text> time, title;

 protected:
  void Update() override;

 private:
  void Refresh();
  int shownSeconds_ = -1;  ///< the whole seconds the countdown text shows
  static inline engine::Weak<NetworkAdOverlay> made_;  ///< the object while it exists (Find skips inactive ones)
};

}  // namespace game
