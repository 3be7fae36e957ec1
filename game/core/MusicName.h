/*
 * Maps the names used in code to clip names as compile-time string views, so code can refer to a
 * clip without spelling out its name.
 */
#pragma once
// Names of the sound clips, looked up in the built-in folder "Sounds/".
#include <string_view>

namespace game {

struct MusicName {
  // The member and the clip name differ here, as they do for unlock, missnote and the three start
  // entries; the string is what has to match the clip.
  static constexpr std::string_view BGM = "menuTheme";
  static constexpr std::string_view menuConfirm = "menuConfirm";
  static constexpr std::string_view count3 = "count3";
  static constexpr std::string_view count2 = "count2";
  static constexpr std::string_view count1 = "count1";
  static constexpr std::string_view countGo = "countGo";
  static constexpr std::string_view soundTest = "soundTest";
  static constexpr std::string_view menuClick = "menuClick";
  static constexpr std::string_view menuCancel = "menuCancel";
  static constexpr std::string_view vantu_loss_sfx = "vantu_loss_sfx";
  static constexpr std::string_view unlock = "unlock_song";
  static constexpr std::string_view popIn = "popIn";
  static constexpr std::string_view popOut = "popOut";
  static constexpr std::string_view missnote = "noteMiss";
  static constexpr std::string_view start1 = "star_01";
  static constexpr std::string_view start2 = "star_02";
  static constexpr std::string_view start3 = "star_03";
};

}  // namespace game
