/*
 * Builds the story component of a stage from its prefab, resolving two lists of clip names into
 * video clips through one shared reader.
 */
#include "game/stage/StoryData.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/assets/PrefabFields.h"
#include "engine/core/GameObject.h"
#include "engine/video/VideoClip.h"

namespace game {
namespace {

void ReadClips(engine::PrefabFields& fields, std::string_view key, std::vector<StoryData::Clip>& out) {
  const nlohmann::json& names = fields.Raw(key);
  if (names.is_null()) return;
  const auto isName = [](const nlohmann::json& name) { return name.is_string(); };
  // The whole list is checked before a clip is read, so a wrong entry leaves `out` untouched. An
  // empty array passes and adds nothing.
  if (!names.is_array() || !std::all_of(names.begin(), names.end(), isName)) {
    fields.Fail("the field \"" + std::string(key) + "\" is not an array of video clip names");
    return;
  }
  for (const nlohmann::json& name : names) {
    const nlohmann::json one = {{"clip", name}};
    engine::PrefabFields entry(one, fields.bundle(), fields.where());
    // The entry is kept even if no clip is found, so positions in the list still match the
    // prefab's.
    StoryData::Clip clip{name.get<std::string>(), nullptr};
    entry.ReadVideoClip("clip", clip.clip);
    out.push_back(std::move(clip));
  }
}

}  // namespace

engine::Component* StoryData::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  auto* story = object.AddComponent<StoryData>();
  if (!story) return nullptr;
  ReadClips(fields, "videoClips", story->videoClips);
  ReadClips(fields, "MidvideoClips", story->MidvideoClips);
  return story;
}

}  // namespace game
