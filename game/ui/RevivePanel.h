#pragma once
// The offer made when the player's health runs out: a rewarded ad revives the run, the song can be
// started again, or the player gives up and the results follow. A countdown gives up for a player
// who does nothing; it waits while a rewarded ad is in flight.
#include <cstdint>

#include "engine/core/Weak.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/play/GameDataUI.h"
#include "game/ui/UIBase.h"

namespace game {

class RevivePanel : public UIBase {
 public:
  /// Seconds the offer stands before the countdown gives up.
  static constexpr float kCountdownSeconds = 10;

  // Parts of the panel, below its root.
  static constexpr const char* kBgPath = "bg";
  static constexpr const char* kRevivePath = "bg/btn/freerevirebtn";
  static constexpr const char* kAgainPath = "bg/btn/againbtn";
  static constexpr const char* kGiveUpPath = "bg/btn/giveupbtn";
  static constexpr const char* kRingPath = "bg/countdown/ring";
  static constexpr const char* kSecondsPath = "bg/countdown/seconds";

  /// Revives left in the current run: 999 at start, back to 999 on a restart from here and when a
  /// result panel shows, one less on every revive the display grants.
  static inline int revivenum = 999;
  /// The offer is up; cleared by the display when a revive takes effect.
  static inline bool IsRevive = false;

  engine::Weak<game::GameDataUI> GameDataUI;  ///< the run's display ("Canvas/GameDataUI")
  engine::Weak<engine::Image> Bg;             ///< the darkening backdrop "bg"
  engine::Weak<engine::GameObject> Freerevirebtn;  ///< the revive button object
  engine::Weak<engine::GameObject> AgainBtn;       ///< the restart button object
  engine::Weak<engine::Button> adButton;           ///< the revive button's button

  /// The revive button: a rewarded ad "ReviveVideo"; its success alone revives and hides the panel.
  void onReviveBtn();
  /// The restart button: the song loads again from its start.
  void AgainGameBtn();
  /// Gives up: the run ends and its results follow.
  void ClossPevivePanel();
  /// Posts ReviveSuccess; the display refills health and resumes the run.
  void ReviveGame();
  /// A fresh run's revives, IsPlay cleared, the run's clips dropped, AgainGame posted.
  void ReiveInit();
  /// The offer comes in: the backdrop darkens, the revive button slides in, the restart fades in.
  void DoAnimi();
  /// No revive left: the backdrop darkens and the run ends.
  void DoOutAnimi();

  /// Seconds the countdown has left.
  float countdownLeft() const { return countdownLeft_; }
  /// A rewarded ad asked for by this panel has not answered yet.
  bool adInFlight() const { return adInFlight_; }

  /// Back to the class-wide values of a fresh game (a class-wide reset).
  static void ResetClassState();

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  void ShowCountdown();
  void EndRun();

  engine::Weak<engine::Image> ring_;
  engine::Weak<engine::Text> seconds_;
  float countdownLeft_ = kCountdownSeconds;
  bool countdownRunning_ = false;
  bool decided_ = false;  // the player restarted or gave up: nothing more happens here
  bool adInFlight_ = false;
  std::uint32_t adRequest_ = 0;  // the answer of an older request is ignored
  int shownSeconds_ = -1;
};

}  // namespace game
