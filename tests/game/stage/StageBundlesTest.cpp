// The stages as the build ships them: every bundle of the stage list loads from the content tree
// and holds its prefab, the built-in ones are resources, and each stage instantiates with the
// named children its songs need, its sprites found and on the stage camera's layer, its characters
// animated and its lights flashing on the beat.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "game/stage/PlayerFSM.h"
#include "game/stage/RivalFSM.h"
#include "game/stage/RivalFSM1.h"
#include "game/stage/StageBeatLight.h"

namespace game {
namespace {

constexpr int kStageLayer = 8;

struct StageNeeds {
  const char* name;
  std::vector<std::string> children;
  bool heroWearsTheSkin;  ///< songs below 1085 (but the tutorial's): "hero" ships without a controller
};

// What the songs of each stage address by name (the director binds them, the scripts use them).
const StageNeeds kStages[] = {
    {"scene1_mate", {"bg", "ot", "hero"}, false},
    {"scene1_rival", {"bg", "ot", "hero", "mate"}, true},
    {"scene7_rival", {"bg", "ot", "hero", "mate", "Mask"}, true},
    {"scene8_drummer", {"bg", "ot", "hero", "mate"}, true},
    {"scene15_rival", {"bg", "ot", "hero", "mate", "Ball"}, true},
    {"scene13_rival", {"bg", "ot", "hero", "mate", "Mask"}, true},
    {"scene37_rival", {"bg", "ot", "hero", "mate", "Mask", "Mask1", "Mask2", "Word", "Word2", "Canvas", "VideoMask", "Quad"}, false},
    {"scene38_rival", {"bg", "ot", "hero", "mate", "Mask", "Mask1", "Mask2", "Word", "Word2", "Canvas"}, false},
    {"scene40_rival", {"bg", "ot", "ot1", "hero", "mate", "Mask", "Mask1", "Mask2", "Word", "Word2", "Canvas"}, false},
};

class StageBundles : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
      if (level != engine::LogLevel::Info) lines_.emplace_back(line);
    });
  }
  void TearDown() override {
    engine::Log::SetSink(previous_);
    engine::AssetBundle::UnloadAllAssetBundles(true);
  }

  /// The stage's prefab: a built-in resource for scene1, else the asset of its bundle.
  std::shared_ptr<engine::Prefab> Load(const std::string& name) {
    if (name.starts_with("scene1_")) return engine::Prefab::Load("Prefab/Scene/" + name);
    const auto bundle = engine::AssetBundle::LoadFromFile(std::filesystem::path(VANTU_CONTENT_TREE) / "VantuS/Vantu2/V1.0.8" / name);
    if (!bundle) return nullptr;
    EXPECT_EQ(bundle->KindOf(name), engine::AssetKind::Prefab) << name;
    return bundle->LoadAsset<engine::Prefab>(name);
  }

  std::vector<std::string> lines_;
  engine::Log::Sink previous_;
};

TEST_F(StageBundles, TheListPacksEveryDownloadedStage) {
  std::ifstream in(std::filesystem::path(VANTU_SOURCE_DIR) / "assets/bundles/stages.json");
  const auto list = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(list.is_array());
  std::vector<std::string> listed;
  for (const auto& bundle : list) listed.push_back(bundle.at("path").get<std::string>());
  for (const StageNeeds& stage : kStages) {
    const std::string path = std::string("VantuS/Vantu2/V1.0.8/") + stage.name;
    const bool builtIn = std::string_view(stage.name).starts_with("scene1_");
    EXPECT_EQ(std::count(listed.begin(), listed.end(), path), builtIn ? 0 : 1) << path;
  }
}

TEST_F(StageBundles, EveryStageInstantiatesWithTheChildrenItsSongsNeed) {
  for (const StageNeeds& stage : kStages) {
    SCOPED_TRACE(stage.name);
    const auto prefab = Load(stage.name);
    ASSERT_TRUE(prefab);
    EXPECT_EQ(prefab->rootName(), stage.name);
    engine::GameObject* root = prefab->Instantiate();
    ASSERT_NE(root, nullptr);
    for (const std::string& child : stage.children) EXPECT_NE(root->transform()->Find(child), nullptr) << child;
    EXPECT_EQ(root->transform()->Find("bgmask"), nullptr) << "a bgmask layer hides every note";

    const auto* bg = root->transform()->Find("bg")->gameObject()->GetComponent<engine::SpriteRenderer>();
    ASSERT_TRUE(bg && bg->sprite);
    std::vector<engine::SpriteRenderer*> sprites;
    root->GetComponentsInChildren(sprites, true);
    for (const auto* sprite : sprites) {
      EXPECT_EQ(sprite->layer, kStageLayer) << sprite->gameObject()->name();
      if (sprite != bg) {
        EXPECT_GT(sprite->sortingOrder, bg->sortingOrder) << sprite->gameObject()->name();
      }
    }
    for (const char* character : {"ot", "ot1", "hero", "mate"}) {
      engine::Transform* found = root->transform()->Find(character);
      const auto* animator = found ? found->gameObject()->GetComponent<engine::Animator>() : nullptr;
      if (found) {
        EXPECT_NE(animator, nullptr) << character;
      }
      // Every character is animated by its own controller, but the player who wears the chosen skin.
      if (animator) {
        const bool wearsTheSkin = std::string_view(character) == "hero" && stage.heroWearsTheSkin;
        EXPECT_EQ(animator->hasController(), !wearsTheSkin) << character;
      }
    }
    const auto has = [&](const char* child, auto* type) {
      engine::Transform* found = root->transform()->Find(child);
      return found == nullptr || found->gameObject()->GetComponent<std::remove_pointer_t<decltype(type)>>() != nullptr;
    };
    EXPECT_TRUE(has("ot", static_cast<RivalFSM*>(nullptr)));
    EXPECT_TRUE(has("ot1", static_cast<RivalFSM1*>(nullptr)));
    EXPECT_TRUE(has("hero", static_cast<PlayerFSM*>(nullptr)));
    // The set-up overrides of the shade song give "ot" the first opponent controller and "hero"
    // the second player controller; the machines register them by their names less 14 characters.
    if (std::string_view(stage.name) == "scene13_rival") {
      const auto* rival = root->transform()->Find("ot")->gameObject()->GetComponent<RivalFSM>();
      const auto* player = root->transform()->Find("hero")->gameObject()->GetComponent<PlayerFSM>();
      ASSERT_TRUE(rival && player);
      ASSERT_GE(rival->OtherEnemys.size(), 1u);
      ASSERT_GE(player->SelfContro.size(), 2u);
      for (const auto& controllers : {rival->OtherEnemys, player->SelfContro})
        for (const auto& controller : controllers) {
          ASSERT_NE(controller, nullptr);
          EXPECT_TRUE(controller->name().ends_with("_assets_sprite")) << controller->name();
        }
      EXPECT_NE(player->SelfContro[0]->name(), player->SelfContro[1]->name());
    }
    std::vector<StageBeatLight*> lights;
    root->GetComponentsInChildren(lights, true);
    EXPECT_FALSE(lights.empty());
    for (const auto* light : lights) {
      EXPECT_NE(light->gameObject()->GetComponent<engine::SpriteRenderer>(), nullptr);
      EXPECT_EQ(light->transform()->localEulerAngles.z, 0) << "a turned sprite draws slowly";
    }
    if (auto* word = root->transform()->Find("Word")) {
      ASSERT_GT(word->childCount(), 0);
      ASSERT_GT(word->GetChild(0)->childCount(), 0);
      EXPECT_NE(word->GetChild(0)->GetChild(0)->gameObject()->GetComponent<engine::TextRenderer>(), nullptr);
    }
    engine::Object::DestroyImmediate(root);
  }
  EXPECT_TRUE(lines_.empty()) << lines_.front();
}

}  // namespace
}  // namespace game
