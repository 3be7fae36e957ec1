/*
 * Supplies the lookups by which stage characters find alternative controllers and pictures by
 * name. ReadControllers turns a prefab's name list into loaded controllers, and the Register
 * overloads then rebuild a map from such a list. The length to cut from stage controller names
 * depends on the current song.
 */
#include "game/stage/StageAssets.h"

#include <nlohmann/json.hpp>

#include "engine/assets/PrefabFields.h"
#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"
#include "game/content/SongRules.h"
#include "game/core/RunState.h"

namespace game {

namespace {

// The names of an array field, or false (the component fails) when it is not an array of strings.
bool Names(engine::PrefabFields& fields, std::string_view key, std::vector<std::string>& out) {
  const nlohmann::json& raw = fields.Raw(key);
  // A null field counts as an empty list and not as a failure, so a prefab need not name any
  // controllers.
  if (raw.is_null()) return true;
  if (!raw.is_array()) {
    fields.Fail("the field \"" + std::string(key) + "\" is not an array of names");
    return false;
  }
  for (const nlohmann::json& name : raw) {
    if (!name.is_string()) {
      fields.Fail("the field \"" + std::string(key) + "\" holds something that is not a name");
      return false;
    }
    out.push_back(name.get<std::string>());
  }
  return true;
}

}  // namespace

std::string StageAssets::NowPrefab() {
  engine::Preferences* store = engine::Preferences::Current();
  return store ? store->GetString("NowPrefab") : std::string();
}

std::size_t StageAssets::StageSuffixOfCurrentSong() {
  // Reads through the current song, so one must be set before this is called.
  return SongRules::OfId(RunState::curSong->SongID).Has(SongTrait::ShortControllerSuffix) ? kShortSuffix : kLongSuffix;
}

void StageAssets::Register(const ControllerList& list, std::size_t cut, ControllerMap& into, bool log) {
  into.clear();
  for (const auto& controller : list) {
    if (!controller) continue;
    const std::string& full = controller->name();
    std::string name = full;
    // With a cut of 14, a name of 20 characters keeps its first 6. A name of exactly 14 stays
    // whole, since cutting it would leave an empty key.
    if (full.size() > cut) {
      name.resize(full.size() - cut);
    } else {
      engine::Log::Warning("The controller \"" + full + "\" is too short to lose " + std::to_string(cut) +
                           " trailing characters: registered whole");
    }
    if (log) engine::Log::Info("Registered the controller " + name);
    // When two names shorten to the same key, the later controller in the list replaces the
    // earlier one.
    into[name] = controller;
  }
}

void StageAssets::Register(const SpriteList& list, SpriteMap& into) {
  into.clear();
  for (const auto& sprite : list)
    if (sprite) into[sprite->name] = sprite;
}

void StageAssets::ReadControllers(engine::PrefabFields& fields, std::string_view key, ControllerList& out) {
  std::vector<std::string> names;
  if (!Names(fields, key, names)) return;
  for (const std::string& name : names) {
    // Each is read as the prefab reads any controller field: bundle first, then the resources.
    const nlohmann::json one = {{"controller", name}};
    // The name is wrapped in a one-field object so that the ordinary controller reader can be
    // used, with the same bundle and error location as the outer component.
    engine::PrefabFields single(one, fields.bundle(), fields.where());
    std::shared_ptr<const engine::AnimatorController> controller;
    single.ReadController("controller", controller);
    if (controller) out.push_back(std::move(controller));
  }
}

}  // namespace game
