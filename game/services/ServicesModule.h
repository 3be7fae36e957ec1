#pragma once
// The registrations of game_services: the resets of the ad facade, the ad networks' stand-ins,
// their controllers, the ad screen and the services root, after those of the modules it uses.

namespace game {

/// Makes the registrations of this module and, first, of the modules it uses; once per program
/// (later calls do nothing). A program calls the functions of its top modules before anything else.
void RegisterServicesModule();

}  // namespace game
