#pragma once
// The clips the pipeline draws: the story clips of the rival's stage (its StoryData, played by the
// stage's "StartVideo" events) and the defeat clips the menus play. 720 x 405 at 30 frames a
// second, drawn flat in the notes' and HUD's colours.
#include <string>
#include <vector>

#include "tools/video/WebmEncoder.h"

namespace tools::video {

struct StoryClip {
  std::string name;  ///< path of the file written, without ".webm" ("Stage/scene37/story_0")
  bool inBundle;     ///< true: a stage bundle entry; false: a built-in resource
  int frames;
  FrameDrawer draw;
};

/// Every clip, in a fixed order.
std::vector<StoryClip> StoryClips();

/// The settings every clip is encoded with.
WebmSettings StoryClipSettings();

}  // namespace tools::video
