#pragma once
// One arrow note of a chart, and the per-section record the bar camera reads.

namespace game {

/// Lanes of the note field, left to right.
enum class NoteType { Left = 0, Down = 1, Up = 2, Right = 3 };

struct NoteData {
  float Note_Continued = 0;  ///< hold length in ms; 0 for a tap
  int Note_Type = 0;         ///< lane, a NoteType value
  float Note_Reach = 0;      ///< song time in ms at which the note reaches the judgement line
  bool Note_Who = false;     ///< true: the player's note; false: the opponent's
  int Index = 0;             ///< position in the time-ordered chart, also its key in the chart table
  bool Note_Altanmi = false;
  bool Note_Overlap = false;
  bool End_Note = false;
  bool Note_SpecialScene = false;
  int Listindex = 0;
  bool playerSection = false;
  bool IsFirstRound = false;
  bool SceondHeroNote = false;
  bool ShadowNote = false;
  bool GoldNote = false;
  bool Note_Altanmi_Togethe = false;
};

struct BPMData {
  bool isBpmNull = false;  ///< the section holds no note entries
};

}  // namespace game
