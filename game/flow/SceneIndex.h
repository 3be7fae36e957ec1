#pragma once
// The three scenes of the game by build index: the game starts in the start-up scene and then
// alternates between the menu scene and the game scene.
namespace game {

inline constexpr int kStartUpScene = 0;
inline constexpr int kMenuScene = 1;
inline constexpr int kGameScene = 2;

}  // namespace game
