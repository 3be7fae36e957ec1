// The character skins as the build ships them: every player and partner skin of the skin tables
// has one skin bundle under its lower-cased name, holding both controllers with the whole set of
// states, their frames found in the bundle; the built-in characters load from the resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/anim/AnimatorController.h"
#include "engine/assets/AssetBundle.h"
#include "engine/render/Sprite.h"
#include "game/content/DataManager.h"
#include "tools/common/Files.h"

namespace tools {
namespace {

const std::vector<std::string> kPlayerStates = {
    "HERO_NOTE_Idle",      "HERO_NOTE_Left",      "HERO_NOTE_Down",     "HERO_NOTE_Up",
    "HERO_NOTE_Right",     "HERO_NOTE_Left_Miss", "HERO_NOTE_Down_Miss", "HERO_NOTE_Up_Miss",
    "HERO_NOTE_Right_Miss", "HERO_NOTE_Miss",     "HERO_dies"};
const std::vector<std::string> kOpponentStates = {"Other_Idle", "Other_Left", "Other_Down", "Other_Up",
                                                  "Other_Right", "Other_Start", "showoff"};

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

void ExpectStates(const engine::AnimatorController& controller, const std::vector<std::string>& states, int layers) {
  ASSERT_EQ(static_cast<int>(controller.layers().size()), layers) << controller.name();
  for (int layer = 0; layer < layers; ++layer) {
    for (const auto& state : states) {
      EXPECT_TRUE(controller.HasState(layer, engine::AnimatorStringToHash(state))) << controller.name() << " " << state;
    }
  }
}

/// Height in world units of the first frame of the first state of layer 0.
float FirstFrameHeight(const engine::AnimatorController& controller) {
  const auto& frames = controller.layers().at(0).states.at(0).frames;
  return frames.empty() || !frames[0] ? 0.0f : frames[0]->worldSize().y;
}

class SkinBundles : public testing::Test {
 protected:
  void TearDown() override { engine::AssetBundle::UnloadAllAssetBundles(true); }

  static nlohmann::ordered_json List() {
    std::string error;
    auto list = ReadJsonFile(std::filesystem::path(VANTU_SOURCE_DIR) / "assets/bundles/skins.json", error);
    EXPECT_TRUE(list) << error;
    return list ? *list : nlohmann::ordered_json::array();
  }
};

TEST_F(SkinBundles, EverySkinOfTheTablesHasOneBundleUnderItsLowerCasedName) {
  std::map<std::string, int> paths;
  for (const auto& bundle : List()) paths[bundle.at("path").get<std::string>()]++;
  const auto expect = [&](const std::vector<std::string>& names, std::size_t count, const std::string& kind) {
    ASSERT_EQ(names.size(), count + 1);
    for (std::size_t id = 1; id <= count; ++id) {
      EXPECT_EQ(paths["VantuS/Vantu1/V1.1.7/Skin/" + kind + "/" + Lower(names[id])], 1) << names[id];
    }
  };
  expect(game::DataManager::skinList, 10, "hero");
  expect(game::DataManager::skinList_Mate, 8, "mate");
  // The cache folder holds skin bundles by lower-cased name on a case-sensitive file system.
  std::set<std::string> lowered;
  for (const auto* names : {&game::DataManager::skinList, &game::DataManager::skinList_Mate, &game::DataManager::skinList_Rival}) {
    for (const auto& name : *names) EXPECT_TRUE(lowered.insert(Lower(name)).second) << name;
  }
}

// Content reused from a build made before the characters (VANTU_CONTENT_FROM) has none to check.
bool ContentHasCharacters() {
  return std::filesystem::exists(std::filesystem::path(VANTU_CONTENT_TREE) / "VantuS/Vantu1/V1.1.7/Skin") &&
         std::filesystem::exists(std::filesystem::path(VANTU_RESOURCE_DIR) /
                                 "UIPanel/SkinPanel/skin/hero/heroCar/heroCar_sprite.controller");
}

TEST_F(SkinBundles, EachSkinBundleHoldsBothControllersWithTheWholeSet) {
  if (!ContentHasCharacters()) GTEST_SKIP() << "the content was built before the characters";
  const auto heroCar = engine::AnimatorController::Load("UIPanel/SkinPanel/skin/hero/heroCar/heroCar_sprite");
  ASSERT_NE(heroCar, nullptr);
  const float height = FirstFrameHeight(*heroCar);
  EXPECT_GT(height, 3.5f);
  EXPECT_LT(height, 4.5f);
  const auto check = [&](const std::vector<std::string>& names, std::size_t count, const std::string& kind) {
    const bool player = kind == "hero";
    for (std::size_t id = 1; id <= count; ++id) {
      SCOPED_TRACE(names[id]);
      const auto bundle = engine::AssetBundle::LoadFromFile(std::filesystem::path(VANTU_CONTENT_TREE) /
                                                            "VantuS/Vantu1/V1.1.7/Skin" / kind / Lower(names[id]));
      ASSERT_NE(bundle, nullptr);
      for (const char* suffix : {"_sprite", "_image"}) {
        const auto controller = bundle->LoadAsset<const engine::AnimatorController>(names[id] + suffix);
        ASSERT_NE(controller, nullptr) << suffix;
        ExpectStates(*controller, player ? kPlayerStates : std::vector<std::string>{"Idle"}, 1);
        // Skin 10 is scaled by ten on stage: its frames are drawn ten times finer.
        const float scale = player && id == 10 ? 10.0f : 1.0f;
        // (Frames are cut to their drawn pixels, so hats and hair make them differ a little.)
        if (player) {
          EXPECT_NEAR(FirstFrameHeight(*controller) * scale, height, 0.4f);
        }
      }
      engine::AssetBundle::UnloadAllAssetBundles(true);
    }
  };
  check(game::DataManager::skinList, 10, "hero");
  check(game::DataManager::skinList_Mate, 8, "mate");
}

TEST_F(SkinBundles, TheBuiltInCharactersLoadFromTheResources) {
  if (!ContentHasCharacters()) GTEST_SKIP() << "the content was built before the characters";
  struct Case {
    const char* path;
    const std::vector<std::string>* states;
    int layers;
  };
  const std::vector<std::string> idle = {"Idle"};
  const std::vector<std::string> mateAsOpponent = {"Other_Idle", "Other_Left", "Other_Down", "Other_Up",
                                                   "Other_Right", "Other_Start", "showoff"};
  const Case cases[] = {
      {"UIPanel/SkinPanel/skin/hero/heroCar/heroCar_sprite", &kPlayerStates, 1},
      {"UIPanel/SkinPanel/skin/hero/heroCar/heroCar_image", &kPlayerStates, 1},
      {"UIPanel/SkinPanel/skin/mate/MATE_assets/MATE_assets_sprite", &idle, 1},
      {"UIPanel/SkinPanel/skin/mate/MATE_assets/MATE_assets_image", &idle, 1},
      {"UIPanel/SkinPanel/skin/rival/RIVAL_CLASSIC/RIVAL_CLASSIC_sprite", &kOpponentStates, 2},
      {"Stage/Chars/rival/rival_assets_sprite", &kOpponentStates, 2},
      {"Stage/Chars/mate/mate_assets_sprite", &mateAsOpponent, 2},
      {"Stage/Chars/mate/mate_sprite", &idle, 1},
      {"Stage/Chars/hero/hero_assets_sprite", &kPlayerStates, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto controller = engine::AnimatorController::Load(c.path);
    ASSERT_NE(controller, nullptr);
    ExpectStates(*controller, *c.states, c.layers);
    // Idle loops stay under a bar at the fastest tempo (180 BPM: 1.33 s).
    EXPECT_LT(controller->layers()[0].states[0].length, 1.0f);
  }
}

}  // namespace
}  // namespace tools
