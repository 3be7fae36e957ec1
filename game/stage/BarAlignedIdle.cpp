/*
 * Fits an idle clip to the bar by changing the animator's speed according to how long the loop has
 * run. CaptureClip has to come first, since the slow and hold points scale with its length;
 * AlignIdle then advances the clock once per frame.
 */
#include "game/stage/BarAlignedIdle.h"

#include "engine/core/Time.h"
#include "game/core/RunState.h"

namespace game {

void BarAlignedIdle::CaptureClip(const engine::Animator& animator) {
  time = 0;
  clip = animator.GetCurrentAnimatorStateInfo(0);
  cliplenth = clip.length;
}

void BarAlignedIdle::AlignIdle(engine::Animator& animator, std::int32_t idleHash, float barSeconds, bool onBar,
                               float deltaTime) {
  if (animator.GetCurrentAnimatorStateInfo(0).nameHash != idleHash) {
    time = 0;
    animator.speed = 1;
    iscurIdlebmp = false;
    return;
  }
  // The first bar met only restarts the clock; the clip itself is not rewound until the bar runs
  // out.
  if (!iscurIdlebmp && onBar) {
    iscurIdlebmp = true;
    time = 0;
    animator.speed = 1;
  }
  const float bar = barSeconds;
  const float length = cliplenth;
  // With a 1 s clip and a 2 s bar, the speed drops to 0.5 after 0.85 s and to 0 at 0.95 s, and the
  // clip restarts once time passes 2 s.
  if (time < bar && time >= kHoldFrom * length) {
    animator.speed = 0;
  } else if (time > kSlowFrom * length && time < kHoldFrom * length) {
    animator.speed = 0.5f;
  } else if (time > bar) {
    time = 0;
    animator.Play(idleHash, 0, 0.0f);
    animator.speed = 1;
    return;
  } else {
    animator.speed = 1;
  }
  time += deltaTime;
}

void BarAlignedIdle::AlignIdleToRun(engine::Animator& animator, std::int32_t idleHash) {
  AlignIdle(animator, idleHash, RunState::BarSeconds, RunState::IsOnBar(RunState::SongTime(), RunState::BarSeconds),
            engine::Time::deltaTime());
}

}  // namespace game
