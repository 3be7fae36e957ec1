#pragma once
// The pause over a run: the game's time stands still and the music waits until the screen is
// touched (or, at the desktop, a pause key of the bindings or Return is pressed). The tutorial's
// first pause is its start screen, and closing it starts the tutorial's countdown.
#include "engine/core/Weak.h"
#include "game/ui/UIBase.h"

namespace game {

class PausePanel : public UIBase {
 public:
  static constexpr const char* kIconPath = "bg/icon";
  static constexpr const char* kTitlePath = "bg/title";
  static constexpr const char* kHintPath = "bg/hint";

  engine::Weak<engine::GameObject> Icon;  ///< the tapping hand, animated while shown
  int i = 0;                              ///< times the panel has been shown in this run of the app

  /// Starts the icon's animation: it bobs as a finger tapping the screen.
  void IconAnmi();

  /// Shown again while it fades out, the panel stays and waits for a new press.
  void RefreshUI() override;


 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  static bool CloseFromSight();
  void Close();

  int shownFrame_ = -1;  // the press or key that opened the panel does not close it
  bool closing_ = false;  // the hide animation runs: the panel is on its way out
  float iconRestY_ = 0;
};

}  // namespace game
