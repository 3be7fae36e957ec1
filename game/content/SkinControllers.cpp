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
  if (const auto found = open.find(file); found != open.end() && found->second->isLoaded()) return found->second;
  if (!DataManager::checkSkinAssest(file)) return nullptr;
  std::shared_ptr<engine::AssetBundle> bundle = engine::AssetBundle::LoadFromFile(DataManager::abBundlePath + "/" + file);
  if (bundle) open[file] = bundle;
  return bundle;
}

}  // namespace

std::shared_ptr<const engine::AnimatorController> SkinControllers::ChangeSkin(int kind, int id, bool IsSprite) {
  static constexpr std::string_view kWords[] = {"hero", "mate", "rival"};
  const std::vector<std::string>* const lists[] = {&DataManager::skinList, &DataManager::skinList_Mate,
                                                   &DataManager::skinList_Rival};
  if (kind < 0 || kind > 2) return nullptr;
  const std::vector<std::string>& names = *lists[kind];
  if (id < 0 || id >= static_cast<int>(names.size())) {
    engine::Log::Warning("No " + std::string(kWords[kind]) + " skin " + std::to_string(id));
    return nullptr;
  }
  const std::string& name = names[static_cast<std::size_t>(id)];
  const std::string asset = name + (IsSprite ? "_sprite" : "_image");

  const std::string resource = "UIPanel/SkinPanel/skin/" + std::string(kWords[kind]) + "/" + name + "/" + asset;
  static constexpr std::string_view kControllerFile[] = {".controller"};
  if (engine::Resources::FullPath(resource, kControllerFile)) return engine::AnimatorController::Load(resource);

  if (const std::shared_ptr<engine::AssetBundle> bundle = SkinBundle(name))
    return bundle->LoadAsset<const engine::AnimatorController>(asset);
  engine::Log::Warning("Skin " + asset + " is neither built in nor in the cache folder as " + DataManager::SkinBundleName(name));
  return nullptr;
}

void SkinControllers::ResetClassState() { OpenSkinBundles().clear(); }

}  // namespace game
