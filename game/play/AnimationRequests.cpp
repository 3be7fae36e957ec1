/*
 * Puts the pose requests back to rest: -1 for the characters, 0 for the sights.
 */
#include "game/play/AnimationRequests.h"

namespace game {

void ResetAnimationRequests() {
  Hero_Anmition::Self_AnmiType = -1;
  Hero2_Anmition::Self2_AnmiType = -1;
  Rival_Anmition::Other_AnmiType = -1;
  Rival_Anmition1::Other_AnmiType1 = -1;
  SightObj_Anmition::Sight_AnmiType = 0;
  SightObj_Anmition1::Sight_AnmiType1 = 0;
}

}  // namespace game
