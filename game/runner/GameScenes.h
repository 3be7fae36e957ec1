#pragma once
// The three scenes of the game, registered with the scene manager by build index (SceneIndex.h):
// the start-up scene with the objects that live for the whole run, the menu scene, and the game
// scene built from the play screen.
namespace game {

struct GameSceneOptions {
  /// The start-up scene opens the loading panel and the menu after it (the game); off when a
  /// song is started straight away (`vantu play`).
  bool startAtMenu = true;
};

/// Registers the three scenes; false (an error line) when the play screen cannot be read.
bool RegisterGameScenes(const GameSceneOptions& options = {});

}  // namespace game
