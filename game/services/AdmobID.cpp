/*
 * Looks up each ad identifier under its own fixed settings key whenever it is asked for. No value
 * is kept here, so a changed setting reaches the next call, but not a string a caller has already
 * taken.
 */
#include "game/services/AdmobID.h"

#include "engine/platform/Settings.h"

namespace game {

std::string AdmobID::appId() { return engine::Settings::GetString("ad_app_id"); }
std::string AdmobID::bannerId_origin() { return engine::Settings::GetString("ad_banner_id"); }
std::string AdmobID::bannerId_auto() { return engine::Settings::GetString("ad_collapsible_banner_id"); }
std::string AdmobID::interId_auto() { return engine::Settings::GetString("ad_interstitial_id"); }
std::string AdmobID::rewardId_auto() { return engine::Settings::GetString("ad_rewarded_id"); }
std::string AdmobID::appopenId_auto() { return engine::Settings::GetString("ad_app_open_id"); }
std::string VidraAdID::gameId_Android() { return engine::Settings::GetString("video_ad_game_id"); }

}  // namespace game
