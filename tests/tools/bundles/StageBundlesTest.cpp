// The stages as the build ships them: every bundle of the stage list loads from the content tree
// and holds its prefab, the built-in ones are resources, and each stage instantiates with the
// named children its songs need, its sprites found and on the stage camera's layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "tools/common/Files.h"

namespace tools {
namespace {

// Checks the stage prefabs against a table of the children each has to offer. One test compares
// the table with the JSON packing list; the other loads and instantiates each stage, inspects the
// live objects and destroys them before the next. The fixture diverts the log during a test, so a
// warning raised while loading fails the stage test even when the objects look right.
constexpr int kStageLayer = 8;

struct StageNeeds {
  const char* name;
  std::vector<std::string> children;
};

// What the songs of each stage address by name (the director binds them, the scripts use them).
const StageNeeds kStages[] = {
    {"scene1_mate", {"bg", "ot", "hero"}},
    {"scene1_rival", {"bg", "ot", "hero", "mate"}},
    {"scene7_rival", {"bg", "ot", "hero", "mate", "Mask"}},
    {"scene8_drummer", {"bg", "ot", "hero", "mate"}},
    {"scene15_rival", {"bg", "ot", "hero", "mate", "Ball"}},
    {"scene13_rival", {"bg", "ot", "hero", "mate", "Mask"}},
    {"scene37_rival", {"bg", "ot", "hero", "mate", "Mask", "Mask1", "Mask2", "Word", "Word2", "Canvas", "VideoMask", "Quad"}},
    {"scene38_rival", {"bg", "ot", "hero", "mate", "Mask", "Mask1", "Mask2", "Word", "Word2", "Canvas"}},
    {"scene40_rival", {"bg", "ot", "ot1", "hero", "mate", "Mask", "Mask1", "Mask2", "Word", "Word2", "Canvas"}},
};

class StageBundles : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
      if (level != engine::LogLevel::Info) lines_.emplace_back(line);
    });
  }
  void TearDown() override {
    // The sink set above holds this fixture's address, so the earlier one has to be back before
    // the fixture goes, or a later log line would reach a destroyed lines_.
    engine::Log::SetSink(previous_);
    engine::AssetBundle::UnloadAllAssetBundles(true);
  }

  /// The stage's prefab: a built-in resource for scene1, else the asset of its bundle.
  std::shared_ptr<engine::Prefab> Load(const std::string& name) {
    if (name.starts_with("scene1_")) return engine::Prefab::Load("Prefab/Scene/" + name);
    const auto bundle = engine::AssetBundle::LoadFromFile(std::filesystem::path(VANTU_CONTENT_TREE) / "VantuS/Vantu2/V1.0.8" / name);
    // A bundle that does not load gives a null prefab, which the caller's ASSERT_TRUE reports.
    if (!bundle) return nullptr;
    EXPECT_EQ(bundle->KindOf(name), engine::AssetKind::Prefab) << name;
    return bundle->LoadAsset<engine::Prefab>(name);
  }

  std::vector<std::string> lines_;
  engine::Log::Sink previous_;
};

TEST_F(StageBundles, TheListPacksEveryDownloadedStage) {
  std::string error;
  const auto list = ReadJsonFile(std::filesystem::path(VANTU_SOURCE_DIR) / "assets/bundles/stages.json", error);
  ASSERT_TRUE(list) << error;
  std::vector<std::string> listed;
  for (const auto& bundle : *list) listed.push_back(bundle.at("path").get<std::string>());
  for (const StageNeeds& stage : kStages) {
    const std::string path = std::string("VantuS/Vantu2/V1.0.8/") + stage.name;
    const bool builtIn = std::string_view(stage.name).starts_with("scene1_");
    // Counting catches duplicates as well: scene7_rival must give 1, so a second entry fails, and
    // scene1_mate must give 0 because it comes from the resources.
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
      // bg is among the collected renderers and would fail a strict comparison with itself; for
      // the others an equal order fails too.
      if (sprite != bg) {
        EXPECT_GT(sprite->sortingOrder, bg->sortingOrder) << sprite->gameObject()->name();
      }
    }
    // Only some stages need a Word; its text sits two levels down, in the first child of the first
    // child, so both counts are asserted before GetChild(0).
    if (auto* word = root->transform()->Find("Word")) {
      ASSERT_GT(word->childCount(), 0);
      ASSERT_GT(word->GetChild(0)->childCount(), 0);
      EXPECT_NE(word->GetChild(0)->GetChild(0)->gameObject()->GetComponent<engine::TextRenderer>(), nullptr);
    }
    engine::Object::DestroyImmediate(root);
  }
  // The message is built only when the check fails, so front() never meets an empty vector. Lines
  // from earlier stages of the loop count here too.
  EXPECT_TRUE(lines_.empty()) << lines_.front();
}

}  // namespace
}  // namespace tools
