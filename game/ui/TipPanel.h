#pragma once
// The short message many screens show: its text for a few seconds, then it hides itself. With a
// wait it also catches every touch behind it.
#include <string>
#include <string_view>

#include "engine/core/Weak.h"
#include "engine/ui/Text.h"
#include "game/ui/UIBase.h"

namespace game {

class TipPanel : public UIBase {
 public:
  /// The message; may be absent.
  engine::Weak<engine::Text> tipText;
  /// The full-screen background that catches touches while the tip waits; may be absent.
  engine::Weak<engine::GameObject> touchbg;
  /// Seconds left before the tip hides itself.
  float timeHide = 1.5f;
  bool isHide = false;

  /// Sets the message (only when the text and the dialog body exist) and the seconds it stays.
  void SetText(std::string_view contentStr, float time);
  /// The tip blocks touches behind it and shows its background.
  void showTouchBg();
  /// Hides the tip with its animation.
  void Hide();

  void RefreshUI() override;

  /// Reads the panel's fields, "tipText" and "touchbg" (child paths).
  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);

 protected:
  void Awake() override;
  void Update() override;

 private:
  std::string tipTextPath_, touchbgPath_;
};

}  // namespace game
