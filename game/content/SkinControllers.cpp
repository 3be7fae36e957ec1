/*
 * Turns a skin kind and id into an animator controller. SkinName maps the pair to a name in
 * DataManager's tables, and ResourceOf builds the built-in path from it; when no controller file
 * is there, the skin's bundle is used instead. Opened bundles are shared through one map that
 * ResetClassState empties. HasSkin and PrefetchSheets resolve names the same way but load no
 * controller and give no warning for an unknown id.
 */
#include "game/content/SkinControllers.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/render/SpriteCache.h"
#include "engine/render/TexturePrefetch.h"
#include "game/content/DataManager.h"

namespace game {
namespace {

// The skin bundles opened since the last release, by cached file name.
std::map<std::string, std::shared_ptr<engine::AssetBundle>, std::less<>>& OpenSkinBundles() {
  static std::map<std::string, std::shared_ptr<engine::AssetBundle>, std::less<>> bundles;
  return bundles;
}

// The skin's bundle, loaded on its first use since the bundles were last released.
std::shared_ptr<engine::AssetBundle> SkinBundle(std::string_view skinName) {
  const std::string file = DataManager::SkinBundleName(skinName);
  auto& open = OpenSkinBundles();
  // An entry may have been unloaded while still in the map; it then fails isLoaded() and is loaded
  // again below.
  if (const auto found = open.find(file); found != open.end() && found->second->isLoaded()) return found->second;
  if (!DataManager::checkSkinAssest(file)) return nullptr;
  std::shared_ptr<engine::AssetBundle> bundle = engine::AssetBundle::LoadFromFile(DataManager::abBundlePath + "/" + file);
  // A failed load is not remembered, so the next call tries again.
  if (bundle) open[file] = bundle;
  return bundle;
}

}  // namespace

namespace {

// Indexed by kind, in the same order as `lists` in SkinName; a new kind needs an entry in both and
// a wider range check there.
constexpr std::string_view kWords[] = {"hero", "mate", "rival"};
constexpr std::string_view kControllerFile[] = {".controller"};

// The name of skin `id` of `kind`; null (and, with `warn`, a warning) for an unknown kind or id.
const std::string* SkinName(int kind, int id, bool warn = true) {
  const std::vector<std::string>* const lists[] = {&DataManager::skinList, &DataManager::skinList_Mate,
                                                   &DataManager::skinList_Rival};
  // Must precede both uses of `kind` as an index, here and in the warning below.
  if (kind < 0 || kind > 2) return nullptr;
  const std::vector<std::string>& names = *lists[kind];
  if (id < 0 || id >= static_cast<int>(names.size())) {
    if (warn) engine::Log::Warning("No " + std::string(kWords[kind]) + " skin " + std::to_string(id));
    return nullptr;
  }
  // Points into a constant table of DataManager, so callers may keep it without copying the name.
  return &names[static_cast<std::size_t>(id)];
}

std::string ResourceOf(int kind, const std::string& name, const std::string& asset) {
  return "UIPanel/SkinPanel/skin/" + std::string(kWords[kind]) + "/" + name + "/" + asset;
}

}  // namespace

std::shared_ptr<const engine::AnimatorController> SkinControllers::ChangeSkin(int kind, int id, bool IsSprite) {
  const std::string* found = SkinName(kind, id);
  if (!found) return nullptr;
  const std::string& name = *found;
  // Kind 0, id 0 and IsSprite true give "heroCar_sprite", looked up as
  // "UIPanel/SkinPanel/skin/hero/heroCar/heroCar_sprite".
  const std::string asset = name + (IsSprite ? "_sprite" : "_image");

  const std::string resource = ResourceOf(kind, name, asset);
  // A built-in controller wins over a bundle, and its load result is returned as it is, with no
  // second try in the bundle.
  if (engine::Resources::FullPath(resource, kControllerFile)) return engine::AnimatorController::Load(resource);

  if (const std::shared_ptr<engine::AssetBundle> bundle = SkinBundle(name))
    return bundle->LoadAsset<const engine::AnimatorController>(asset);
  engine::Log::Warning("Skin " + asset + " is neither built in nor in the cache folder as " + DataManager::SkinBundleName(name));
  return nullptr;
}

bool SkinControllers::HasSkin(int kind, int id) {
  const std::string* name = SkinName(kind, id, false);
  if (!name) return false;
  // Only the "_image" controller is looked up, and the cache folder is asked only when that is not
  // built in.
  return engine::Resources::FullPath(ResourceOf(kind, *name, *name + "_image"), kControllerFile).has_value() ||
         DataManager::checkSkinAssest(*name);
}

void SkinControllers::PrefetchSheets(int kind, int id) {
  const std::string* name = SkinName(kind, id, false);  // an unknown skin is reported when worn
  if (!name) return;
  const auto bytes = engine::Resources::LoadBytes(ResourceOf(kind, *name, *name + "_sprite"), kControllerFile);
  if (!bytes) return;  // a bundle skin: read when worn
  static constexpr std::string_view kPng[] = {".png"};
  // A view of the bytes, not a copy; `bytes` has to outlive the loop.
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  for (const std::string& sheet : engine::AnimatorController::SheetsNamedIn(text))
    if (!engine::SpriteCache::HasSheet(sheet) && engine::Resources::FullPath(sheet, kPng))
      engine::TexturePrefetch::Start(sheet);
}

// Drops only this map's share of each bundle; one still held elsewhere stays alive.
void SkinControllers::ResetClassState() { OpenSkinBundles().clear(); }

}  // namespace game
