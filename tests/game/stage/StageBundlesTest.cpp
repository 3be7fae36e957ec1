// The stages as the build ships them: every bundle of the stage list loads from the content tree
// and holds its prefab, the built-in ones are resources, and each stage instantiates with the
// named children its songs need, its sprites found and on the stage camera's layer, its characters
// animated and its lights flashing on the beat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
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
      EXPECT_NE(word->GetChild(0)->GetChild(0)->gameObject()->GetComponent<engine::Text>(), nullptr);
    }
    engine::Object::DestroyImmediate(root);
  }
  EXPECT_TRUE(lines_.empty()) << lines_.front();
}

// How each song's stage camera sees its stage: where it stands and how much it shows at the most
// (a zoom out by a degree), and how far it moves sideways to either singer.
struct Framing {
  const char* stage;
  const char* song;
  float orthographicSize;  ///< 0 for a perspective camera
  float fieldOfView;
  float cameraY;
  float stageY;  ///< the stage root's height
  float leftX, rightX;
};

constexpr float kShake = 0.2f;
constexpr float kAspect = 9.0f / 16.0f;
const Framing kFramings[] = {
    {"scene1_mate", "1001", 6.4f, 0, -1.5f, 0, -1, 1},      {"scene1_rival", "1002", 6.4f, 0, -1.5f, 0, -1, 1},
    {"scene7_rival", "1012", 6.4f, 0, -2.8f, 0, -1, 1},     {"scene7_rival", "1020", 0, 61, -2.8f, 0, -1, 1},
    {"scene8_drummer", "1030", 7.6f, 0, -1.58f, 0, 0, 0},   {"scene8_drummer", "1030", 7.6f, 0, -0.65f, 0, 0, 0},
    {"scene15_rival", "1034", 14, 0, -3, 0, 0, 0},          {"scene13_rival", "1067", 7, 0, -2.5f, 0, -1, 1},
    {"scene37_rival", "1090", 0, 66, -2.5f, 1.2f, -0.3f, 1.2f}, {"scene37_rival", "1110", 0, 101, -2.7f, 0, -0.3f, 1.2f},
    {"scene38_rival", "1144", 0, 66, -3.2f, 0, 0, 0},       {"scene40_rival", "1172", 0, 66, -3.2f, 0, -1, 1},
};

TEST_F(StageBundles, EveryBackdropFillsItsSongsCamera) {
  for (const Framing& f : kFramings) {
    SCOPED_TRACE(std::string(f.stage) + " for " + f.song);
    const auto prefab = Load(f.stage);
    ASSERT_TRUE(prefab);
    engine::GameObject* root = prefab->Instantiate();
    ASSERT_NE(root, nullptr);
    const engine::Transform* bg = root->transform()->Find("bg");
    const auto* picture = bg->gameObject()->GetComponent<engine::SpriteRenderer>();
    ASSERT_TRUE(picture && picture->sprite);
    // The backdrop's rectangle in the stage's frame (it stands near z 0, ten units from the camera).
    const engine::Vec2 size = picture->drawnSize(), pivot = picture->sprite->pivot;
    const float w = size.x * bg->localScale.x, h = size.y * bg->localScale.y;
    const float left = bg->localPosition.x - pivot.x * w, right = left + w;
    const float top = bg->localPosition.y + pivot.y * h, bottom = top - h;
    // What the camera shows, in the same frame.
    const float halfH = f.orthographicSize > 0 ? f.orthographicSize : 10 * std::tan(f.fieldOfView * 3.14159265f / 360);
    const float halfW = halfH * kAspect;
    const float y = f.cameraY - f.stageY;
    EXPECT_LE(left, f.leftX - halfW - kShake);
    EXPECT_GE(right, f.rightX + halfW + kShake);
    EXPECT_GE(top, y + halfH + kShake);
    EXPECT_LE(bottom, y - halfH - kShake);
    engine::Object::DestroyImmediate(root);
    engine::AssetBundle::UnloadAllAssetBundles(true);  // a stage seen by two songs loads again
  }
}

}  // namespace
}  // namespace game
