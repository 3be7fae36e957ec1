#pragma once
// The idle loop of a character held to the song's bars: once the idle pose meets a bar, it plays
// at full speed, slows to half speed near its end, holds its last frame until the bar is over and
// starts again from its first frame. The player and opponent machines run it after their states.
#include <cstdint>

#include "engine/anim/Animator.h"

namespace game {

class BarAlignedIdle {
 public:
  /// The animator's state record of layer 0 captured before the first frame (its name is not
  /// read later: it points into the controller of that moment).
  engine::AnimatorStateInfo clip;
  float time = 0;             ///< seconds since the idle loop last started, once aligned
  float cliplenth = 0;        ///< length of `clip`, s
  bool iscurIdlebmp = false;  ///< the idle loop has met a bar

  /// Speed 1 until 0.85 of the clip, 0.5 until 0.95, 0 (held) until the bar ends.
  static constexpr float kSlowFrom = 0.85f;
  static constexpr float kHoldFrom = 0.95f;

 protected:
  /// Takes `clip` and `cliplenth` from layer 0 and sets `time` to 0.
  void CaptureClip(const engine::Animator& animator);
  /// One frame of the loop for the idle state `idleHash`: `barSeconds` is the bar length, `onBar`
  /// whether the song clock is on a bar boundary now, `deltaTime` the frame's time.
  void AlignIdle(engine::Animator& animator, std::int32_t idleHash, float barSeconds, bool onBar, float deltaTime);
  /// AlignIdle with the run's bar length, bar test and frame time.
  void AlignIdleToRun(engine::Animator& animator, std::int32_t idleHash);
};

}  // namespace game
