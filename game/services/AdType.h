#pragma once
// The source that served an ad, as the ad answers name it.
#include <cstdint>

namespace game {

enum class AdType : std::int32_t {
  Admob = 0,    ///< the main mobile ad network
  VidraAd = 1,  ///< the video-ad network
  OurAd = 2,    ///< the app's own self-served ads (and the stand-in's answers)
};

}  // namespace game
