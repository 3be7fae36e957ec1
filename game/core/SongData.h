#pragma once
// One record type for a song everywhere: a catalogue entry, a parsed chart, or a stage-event row.
#include <cstdint>
#include <map>
#include <string>

#include "game/core/NoteData.h"

namespace game {

struct SongData {
  std::map<std::int32_t, NoteData> SongDic;  ///< chart notes keyed 0..n-1 in reach-time order
  std::string SongID;
  std::int32_t LevelID = 0;
  std::string SongName;
  std::string Difficulty;  ///< "-easy", "" (normal) or "-hard"
  float Speed = 0;
  std::int32_t EndTime = 0;
  float SongBPM = 0;
  std::string SongJsonName;  ///< SongName + Difficulty
  std::string Player1;
  std::string Player2;
  std::string SongScene;
  // Stage-event fields.
  float startTime = 0;
  float endTime = 0;
  std::int32_t eventtype = 0;
  std::string PlayerEnemy;
  std::string PlayerHero;
  std::string PlayerMate;
  std::string assetsName;
  std::int32_t doubttype = 0;
  std::string targetname;
  std::string thingname;
  // Catalogue flags: set only when exactly 1.
  float IsBgskin = 0;
  float IsMateskin = 0;
  float isHot = 0;
  float isNew = 0;
  std::string tag;
  std::int32_t unlockNum = 0;
  std::string unlockType;

  static bool IsSet(float flag) { return flag == 1.0f; }
};

}  // namespace game
