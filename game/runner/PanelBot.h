#pragma once
// What `--autoplay` does to the panels of a run, as a player who only wants to play: it closes the
// tutorial's start screen (the first showing of its pause panel) and its tip, and refuses the
// revive offer at once with the give-up button.
namespace game {

class PanelBot {
 public:
  /// The revive panel's give-up button.
  static constexpr const char* kGiveUpPath = "RevivePanel/bg/btn/giveupbtn";

  /// Once a frame, in the input phase.
  void Step();

 private:
  bool pauseWasShown_ = false;
  int pauseShowings_ = 0;  // showings of the pause panel in the current song
  bool reviveAnswered_ = false;
};

}  // namespace game
