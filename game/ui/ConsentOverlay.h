#pragma once
// The main network's consent form: a card above every panel asking whether ads may use personal
// data, with the buttons "Consent" and "Do not consent". Either choice closes it and answers the
// form (AdScreen::AnswerConsentForm). Made on first use.
#include "engine/core/Component.h"
#include "engine/core/Weak.h"

namespace game {

class ConsentOverlay : public engine::Component {
 public:
  /// The overlay object "ConsentOverlay": its card "bg" with "text", "consentBtn" and "refuseBtn".
  static ConsentOverlay* Create();
  /// AdScreen's hooks.
  static bool Open();
  static void Close();

 private:
  static inline engine::Weak<ConsentOverlay> made_;  ///< the object while it exists (Find skips inactive ones)
};

}  // namespace game
