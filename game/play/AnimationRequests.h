#pragma once
// The pose requests that note play writes and the character and sight machines read every frame.
// Each holder names the machine that reads it; the machines themselves live with the characters.

namespace game {

/// The player character: lane of the last hit note (0-3), 9 back to idle, anything else nothing.
class Hero_Anmition {
 public:
  static inline int Self_AnmiType = -1;
};

/// The second player character, as Hero_Anmition.
class Hero2_Anmition {
 public:
  static inline int Self2_AnmiType = -1;
};

/// The opponent: lane of its last played note (0-3), 4 idle, 5 intro, 6 show, anything else nothing.
class Rival_Anmition {
 public:
  static inline int Other_AnmiType = -1;
};

/// The second opponent, as Rival_Anmition.
class Rival_Anmition1 {
 public:
  static inline int Other_AnmiType1 = -1;
};

/// The sight of lanes Left and Down: 0 at rest, 1 short shot, 2 long shot.
class SightObj_Anmition {
 public:
  static inline int Sight_AnmiType = 0;
};

/// The sight of lanes Up and Right, as SightObj_Anmition.
class SightObj_Anmition1 {
 public:
  static inline int Sight_AnmiType1 = 0;
};

/// Back to no pose requests in every holder (a class-wide reset).
void ResetAnimationRequests();

}  // namespace game
