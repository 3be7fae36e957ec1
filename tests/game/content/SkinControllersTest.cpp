/*
 * Checks where SkinControllers::ChangeSkin finds the animator controller for a skin kind, an id
 * and a choice between the worn sprite and the shop picture. Resource writes built-in controllers
 * under a temporary resource root, and CacheSkin packs downloaded ones into a bundle in a
 * temporary cache folder. The tests then compare the names of the controllers returned and count
 * the bundles left open.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/assets/AssetBundle.h"
#include "engine/platform/Resources.h"
#include "game/content/DataManager.h"
#include "game/content/SkinControllers.h"
#include "tests/support/TempDir.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// A controller with one idle state of its own name's kind.
std::string Controller(const std::string& idle) {
  // The idle name goes in twice, as the default and as the only state, so the default always
  // refers to a state that exists. It is pasted in without escaping and must not contain quotes or
  // backslashes.
  return R"({"layers": [{"name": "Base", "default": ")" + idle + R"(", "states": [{"name": ")" + idle +
         R"(", "loop": true, "length": 0.5}]}]})";
}

// Built-in skins come from a resource folder of the test, downloaded ones from its cache folder.
class SkinControllersTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Resources::SetRoot(resources_.path());
    DataManager::abBundlePath = cache_.path().string();
  }

  // The path comes without its extension, and its last part is the name the tests later expect
  // from the controller.
  void Resource(const std::string& path, const std::string& json) {
    const fs::path file = resources_.path() / (path + ".controller");
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << json;
  }

  // File name and skin name are separate so that a test can make their case differ. Each idle
  // state carries the suffix of its asset, which lets a test tell from the content which of the
  // two was loaded.
  void CacheSkin(const std::string& file, const std::string& skinName) {
    std::vector<engine::BundleAsset> assets;
    for (const char* suffix : {"_sprite", "_image"}) {
      const std::string json = Controller(std::string("HERO_NOTE_Idle") + suffix);
      assets.push_back({skinName + suffix, engine::AssetKind::Controller, {json.begin(), json.end()}, {}});
    }
    std::string error;
    ASSERT_TRUE(engine::PackAssetBundle(cache_.path() / file, assets, &error)) << error;
  }

  // A new fixture object is built for each test, so both folders start out empty.
  TempDir resources_, cache_;
};

TEST_F(SkinControllersTest, ABuiltInSkinIsTheResourceOfItsKindAndName) {
  Resource("UIPanel/SkinPanel/skin/hero/heroCar/heroCar_sprite", Controller("HERO_NOTE_Idle"));
  Resource("UIPanel/SkinPanel/skin/mate/MATE_assets/MATE_assets_image", Controller("Idle"));
  Resource("UIPanel/SkinPanel/skin/rival/RIVAL_CLASSIC/RIVAL_CLASSIC_sprite", Controller("Other_Idle"));
  struct Case {
    int kind, id;
    bool sprite;
    const char* name;  // null: none
  };
  // The rows run from three resources that exist to requests that must give null: a missing
  // picture, a kind past the last one used here, and ids too high or negative.
  const Case cases[] = {{0, 0, true, "heroCar_sprite"},
                        {1, 0, false, "MATE_assets_image"},
                        {2, 0, true, "RIVAL_CLASSIC_sprite"},
                        {0, 0, false, nullptr},  // no shop picture in this folder, no bundle either
                        {3, 0, true, nullptr},
                        {0, 99, true, nullptr},
                        {1, -1, true, nullptr}};
  for (const Case& c : cases) {
    const auto controller = SkinControllers::ChangeSkin(c.kind, c.id, c.sprite);
    EXPECT_EQ(controller ? controller->name() : "none", c.name ? c.name : "none")
        << "kind " << c.kind << " id " << c.id << (c.sprite ? " sprite" : " image");
  }
}

// Player skin 1, "heroAndMate_assets", is cached as "heroandmate_assets": the file name is
// lower-cased, the asset names inside keep their case.
TEST_F(SkinControllersTest, ADownloadedSkinComesFromItsLowerCasedBundleLoadedOnceUntilTheBundlesAreReleased) {
  CacheSkin("heroandmate_assets", "heroAndMate_assets");
  const auto worn = SkinControllers::ChangeSkin(0, 1, true);
  const auto picture = SkinControllers::ChangeSkin(0, 1, false);
  ASSERT_TRUE(worn);
  ASSERT_TRUE(picture);
  EXPECT_EQ(worn->name(), "heroAndMate_assets_sprite");
  EXPECT_EQ(picture->name(), "heroAndMate_assets_image");
  EXPECT_TRUE(worn->layers()[0].states[0].name == "HERO_NOTE_Idle_sprite");
  EXPECT_EQ(SkinControllers::ChangeSkin(0, 1, true), worn) << "the same controller for the run";
  EXPECT_EQ(engine::AssetBundle::GetAllLoadedAssetBundles().size(), 1u) << "the bundle is opened once";

  DataManager::ABUnload();  // the next song starts
  EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty());
  EXPECT_EQ(worn->name(), "heroAndMate_assets_sprite") << "a controller in use outlives its bundle";
  // With the bundle list empty, this call has to open the file again, which brings the count back
  // to 1. Only the name is compared, not identity with the earlier controller.
  const auto again = SkinControllers::ChangeSkin(0, 1, true);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->name(), "heroAndMate_assets_sprite");
  EXPECT_EQ(engine::AssetBundle::GetAllLoadedAssetBundles().size(), 1u);
}

TEST_F(SkinControllersTest, ABundleCachedUnderTheSkinNamesOwnCaseIsNotFound) {
  // The lookup asks for "heroandmate_assets", so the test relies on a file system that treats
  // names differing only in case as different files.
  CacheSkin("heroAndMate_assets", "heroAndMate_assets");
  EXPECT_FALSE(SkinControllers::ChangeSkin(0, 1, true));
  EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty());
}

}  // namespace
}  // namespace game
