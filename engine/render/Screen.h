#pragma once
// The size of the game's screen in pixels: the content box of the window (9:16 inside any bars),
// the off-screen surface, or 1080 x 1920 when nothing draws. Screen points have their origin at
// the top-left corner and y growing downward.
namespace engine {

class Screen {
 public:
  static constexpr int kDefaultWidth = 1080;
  static constexpr int kDefaultHeight = 1920;

  static int width();
  static int height();
  /// Set by the render target in use (each frame for a resizable window).
  static void SetSize(int width, int height);
  /// Back to the default size (a class-wide reset).
  static void ResetClassState();
};

}  // namespace engine
