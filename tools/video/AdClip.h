#pragma once
// The self-served video ad: 15 s advertising "Sky Tiles", an app of ours (a tile-tapping game in the
// clouds), portrait 352 x 624 at 20 frames a second (both multiples of 16: the converter writes whole
// blocks of 16 pixels), a built-in resource the ads overlay plays.
#include <string_view>

#include "tools/video/WebmEncoder.h"

namespace tools::video {

/// Resource path of the clip, without ".webm".
inline constexpr std::string_view kAdClipName = "Video/ourad_skytiles";
/// The clip's length in frames.
int AdClipFrames();
WebmSettings AdClipSettings();
/// Draws frame `index` of the ad.
void DrawAdClip(cairo_t* cr, int index);

}  // namespace tools::video
