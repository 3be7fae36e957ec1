#pragma once
// Tuning constants and identifiers of the game, and the run flag `LoginNote`.
#include <string_view>

namespace game {

class GameConfig {
 public:
  static constexpr std::string_view CurVersion = "v1.0.3";       ///< version word of bundle paths on the server
  static constexpr std::string_view packName = "rozav.ivud.vantu";  ///< the application's package identifier
  static constexpr std::string_view InternalName = "Vantu2";     ///< product name in content paths and analytics

  static constexpr float ReadyTime = 4;        ///< countdown before the music starts, s
  static constexpr int InitHp = 4;             ///< health before a run's maximum is applied
  static constexpr float BGCameraSize = 6.4f;  ///< stage camera's default view size
  static constexpr int Perfect_Score = 200;
  static constexpr int Good_Score = 100;
  static constexpr int Gold = 30;         ///< coins for playing a song to its end
  static constexpr int ReviveNum = 999;   ///< revives allowed per run

  // Shares of the loading bar.
  static constexpr float AbFilepro = 0.35f;
  static constexpr float Abmanifest = 0.05f;
  static constexpr float AbFilepro_music = 0.35f;
  static constexpr float Abmanifest_music = 0.05f;

  static constexpr float NextNoteRech = 100;  ///< ms after its time (plus calibration) an unplayed note is missed
  static constexpr float TriggerDis = 50;     ///< half-width of the player's hit window, ms
  static constexpr int YellowImg = 29;        ///< combo from which the grade pop-up turns yellow

  /// The countdown of the current run has begun; false at start and after a reset.
  static inline bool LoginNote = false;
  /// Clears LoginNote (a class-wide reset).
  static void ResetClassState();
};

}  // namespace game
