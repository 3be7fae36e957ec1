#pragma once
// The numbers of a song's stage: where the stage camera stands and how much it shows, where it looks
// when either side sings, and where the stage and its characters stand. One table of rows (a song
// id or id range, a stage, a series tag), read in order: a later row's values replace an earlier
// one's, so a song's own row refines its stage's row.
#include <optional>

#include "engine/core/Math.h"
#include "game/core/SongData.h"

namespace game {

struct StageFraming {
  // Set-up of the stage camera.
  float cameraY = -1.5f;                  ///< world height of the camera
  std::optional<float> orthographicSize;  ///< replaces the camera's size
  std::optional<float> fieldOfView;       ///< replaces a perspective camera's field of view at the song start
  std::optional<float> cameraStartLocalX;  ///< the camera's local x at the song start
  // The side moves.
  float viewSize = 6.4f;        ///< the orthographic size each side move returns to
  bool followsByHeight = false;  ///< the sides are framed by camera height instead of x
  float otherY = -0.65f, selfY = -1;  ///< heights of the two sides when framed by height
  float otherX = -1;                  ///< camera x when the opponent sings
  std::optional<float> selfX;         ///< camera x when the player sings (else the player-side x of the run)
  bool selfXNeedsSideX = false;       ///< selfX holds only while the run's player-side x is not 0
  float belongSelfX = 1;              ///< the run's player-side x at the song start
  float zoomPulseDepth = 1;           ///< depth of a zoom pulse, degrees
  // The stage and its characters.
  std::optional<engine::Vec3> stageLocal;    ///< the stage root's local position (else the asset's)
  std::optional<float> opponentLocalY;       ///< local y of the opponent
  std::optional<engine::Vec3> partnerWorld;  ///< world position of the partner
  std::optional<engine::Vec3> heroLocal;     ///< local position of the player
  std::optional<float> heroScale;            ///< local scale of the player, all axes
  std::optional<engine::Vec3> partnerCueLocal;  ///< where the partner's "anim2" cue puts it, local

  /// The framing of a song: every row that matches its id, stage and series tag, in table order.
  static StageFraming Of(const SongData& song);
};

}  // namespace game
