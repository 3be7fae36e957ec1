#pragma once
// How song cells come in, in the menu's list and on the result panel: from 800 units to the right
// back to their place in 0.5 s with an elastic stop, each cell 0.05 s after the one before it.
#include "engine/tween/Ease.h"

namespace game {

inline constexpr float kCellSlideFromX = 800;
inline constexpr float kCellSlideSeconds = 0.5f;
inline constexpr float kCellSlideStagger = 0.05f;

/// Gives the slide tween of cell `index` its curve and its start, `delay` seconds plus the stagger.
template <class TweenHandle>
TweenHandle& CellSlide(TweenHandle& tween, int index, float delay = 0) {
  return tween.SetEase(engine::Ease::OutElastic, 1.0f, 0.8f).SetDelay(delay + kCellSlideStagger * static_cast<float>(index));
}

}  // namespace game
