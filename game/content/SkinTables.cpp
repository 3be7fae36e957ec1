// The skin tables: downloadable asset names and shop icons, indexed by skin id.
#include "game/content/DataManager.h"

namespace game {

// A skin's id is its position here, and saves store ids, so inserting or reordering entries would
// change what players own and wear; new skins go at the end. The icon list below must keep the
// same order: id 3 is "heroGhost_assets" with icon "heroGhost".
const std::vector<std::string> DataManager::skinList = {
    "heroCar",         "heroAndMate_assets", "heroChristmas_assets", "heroGhost_assets",
    "heroBlock_assets", "heroBlockChristmas_assets", "heroWarrior", "heroDrake_assets",
    "heroSamurai_assets", "heroStudent", "heroGuest_assets"};
const std::vector<std::string> DataManager::skinIconList = {
    "hero",       "heroAndMate",        "heroChristmas", "heroGhost", "heroBlock", "heroBlockChristmas",
    "heroWarrior", "heroDrake", "heroSamurai", "heroStudent", "heroGuest"};

// Partner skins, kind 1 in SkinName, paired with their icons by position: id 4 is
// "mateShade_assets" and "mateShade".
const std::vector<std::string> DataManager::skinList_Mate = {
    "MATE_assets", "mateCarol", "mateGhost", "mateVivid", "mateShade_assets",
    "mateNeon",    "Christmas", "mateArmy",  "pixel"};
const std::vector<std::string> DataManager::skinIconList_Mate = {
    "Mate", "mateCarol", "mateGhost", "mateVivid", "mateShade", "mateNeon", "Christmas", "mateArmy", "pixel"};

// Opponent skins, kind 2, again one icon per position.
const std::vector<std::string> DataManager::skinList_Rival = {
    "RIVAL_CLASSIC", "blue_assets", "smoker_assets", "drummer_assets", "shade_assets", "frost_assets"};
const std::vector<std::string> DataManager::skinIconList_Rival = {"RIVAL", "blue",  "smoker",
                                                                  "drummer", "shade", "frost"};

// Ids count from 0 but the names from 1, so id 0 is "1".
const std::vector<std::string> DataManager::ArrowNoteSkinList = {"1", "2", "3", "4", "5", "6"};
const std::vector<std::string> DataManager::ShotSkinList = {"1", "2", "3", "4", "5", "6"};

}  // namespace game
