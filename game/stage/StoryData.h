#pragma once
// The story clips of a stage, on its root: two lists of video clips named in the prefab (entries of
// the stage's bundle, else built-in resources). The "StartVideo" event plays `MidvideoClips`.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class PrefabFields;
class VideoClip;
}  // namespace engine

namespace game {

class StoryData : public engine::Component {
 public:
  /// A clip as the prefab names it; `clip` is null when the name found none (a warning at load).
  struct Clip {
    std::string name;
    std::shared_ptr<const engine::VideoClip> clip;
  };
  std::vector<Clip> videoClips;
  std::vector<Clip> MidvideoClips;

  /// Fields "videoClips" and "MidvideoClips": arrays of clip names.
  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);
};

}  // namespace game
