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
#include "engine/anim/AnimatorController.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "game/core/RunState.h"
#include "game/stage/PlayerFSM.h"
#include "game/stage/RivalFSM.h"
#include "game/stage/RivalFSM1.h"
#include "game/stage/StageAssets.h"
#include "game/stage/StageBeatLight.h"

namespace game {
namespace {

constexpr int kStageLayer = 8;

struct StageNeeds {
  const char* name;
  std::vector<std::string> children;
  bool heroWearsTheSkin;  ///< songs below 1085 (but the tutorial's): "hero" ships without a controller
  const char* song;       ///< a song on the stage: its id sets how many characters the looks' names lose
};

// What the songs of each stage address by name (the director binds them, the scripts use them).
const StageNeeds kStages[] = {
    {"scene1_mate", {"bg", "ot", "hero"}, false, "1001"},
    {"scene1_rival", {"bg", "ot", "hero", "mate"}, true, "1002"},
    {"scene7_rival", {"bg", "ot", "hero", "mate", "Mask"}, true, "1012"},
    {"scene8_drummer", {"bg", "ot", "hero", "mate"}, true, "1030"},
    {"scene15_rival", {"bg", "ot", "hero", "mate", "Ball"}, true, "1034"},
    {"scene13_rival", {"bg", "ot", "hero", "mate", "Mask"}, true, "1067"},
    {"scene37_rival", {"bg", "ot", "hero", "mate", "Mask", "Mask1", "Mask2", "Word", "Word2", "Canvas", "VideoMask", "Quad"}, false, "1090"},
    {"scene38_rival", {"bg", "ot", "hero", "mate", "Max", "Mask", "Mask1", "Mask2", "Word", "Word2", "Canvas"}, false, "1144"},
    {"scene40_rival", {"bg", "ot", "ot1", "hero", "mate", "Mask", "Mask1", "Mask2", "Word", "Word2", "Canvas"}, false, "1172"},
};

/// Makes `id` the run's song, as the stage set-up finds it.
void PlaySong(const std::string& id) {
  auto song = std::make_shared<SongData>();
  song->SongID = id;
  RunState::curSong = song;
}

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
    PlaySong(stage.song);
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

// The looks, poses and bystanders the songs' event rows name (assets/songs), on the stage each
// song plays on as the build ships it.
const std::vector<std::string> kPlayerStates = {"HERO_NOTE_Idle", "HERO_NOTE_Left", "HERO_NOTE_Down", "HERO_NOTE_Up",
                                                "HERO_NOTE_Right", "HERO_NOTE_Left_Miss", "HERO_NOTE_Down_Miss",
                                                "HERO_NOTE_Up_Miss", "HERO_NOTE_Right_Miss", "HERO_NOTE_Miss", "HERO_dies"};
const std::vector<std::string> kOpponentStates = {"Other_Idle", "Other_Left",  "Other_Down", "Other_Up",
                                                  "Other_Right", "Other_Start", "showoff"};

const engine::AnimatorController* Named(const ControllerList& looks, const std::string& name) {
  for (const auto& look : looks)
    if (look && look->name() == name) return look.get();
  return nullptr;
}

// Every state of `states` on every layer the look has (an opponent's second layer holds its
// alternative poses under the same names).
void ExpectStates(const engine::AnimatorController* look, const std::vector<std::string>& states, const std::string& what) {
  ASSERT_NE(look, nullptr) << what << " is not on the stage";
  for (size_t layer = 0; layer < look->layers().size(); ++layer)
    for (const std::string& state : states)
      EXPECT_TRUE(look->HasState(static_cast<int>(layer), engine::AnimatorStringToHash(state)))
          << what << " has no " << state << " on layer " << layer;
}

TEST_F(StageBundles, EveryLookPoseAndBystanderTheSongsEventsNameIsOnTheirStage) {
  const std::filesystem::path songs = std::filesystem::path(VANTU_SOURCE_DIR) / "assets/songs";
  std::ifstream listed(songs / "catalogue.json");
  const auto catalogue = nlohmann::json::parse(listed, nullptr, false);
  ASSERT_TRUE(catalogue.is_array());
  int checked = 0;
  for (const auto& entry : catalogue) {
    std::ifstream in(songs / (entry.at("song").get<std::string>() + ".json"));
    const auto score = nlohmann::json::parse(in, nullptr, false);
    if (!score.contains("events") || score["events"].value("source", "") == "typed") continue;
    const std::string stage = entry.at("scene").get<std::string>() + "_" + entry.at("player2").get<std::string>();
    const std::string suffix = std::stoi(entry.at("id").get<std::string>()) >= 1085 ? "_sprite" : "_assets_sprite";
    SCOPED_TRACE(entry.at("song").get<std::string>() + " on " + stage);
    PlaySong(entry.at("id").get<std::string>());
    const auto prefab = Load(stage);
    ASSERT_TRUE(prefab);
    engine::GameObject* root = prefab->Instantiate();
    ASSERT_NE(root, nullptr);
    const auto part = [root](const char* name) -> engine::GameObject* {
      engine::Transform* found = root->transform()->Find(name);
      return found ? found->gameObject() : nullptr;
    };
    const auto worn = [&part](const char* name) -> const engine::AnimatorController* {
      engine::GameObject* object = part(name);
      const auto* animator = object != nullptr ? object->GetComponent<engine::Animator>() : nullptr;
      return animator != nullptr ? animator->runtimeAnimatorController().get() : nullptr;
    };
    engine::GameObject* ot = part("ot");
    engine::GameObject* hero = part("hero");
    const auto* rival = ot != nullptr ? ot->GetComponent<RivalFSM>() : nullptr;
    const auto* player = hero != nullptr ? hero->GetComponent<PlayerFSM>() : nullptr;
    for (const auto& row : score["events"]["rows"]) {
      const std::string name = row.at(1), first = row.at(2), second = row.at(3);
      SCOPED_TRACE(row.dump());
      if (name == "Play Animation") {
        const char* who = second == "Rival" || second == "rival" ? "ot" : second == "Hero" || second == "hero" ? "hero" : "mate";
        ASSERT_NE(worn(who), nullptr) << who;
        EXPECT_TRUE(worn(who)->HasState(0, engine::AnimatorStringToHash(first))) << who << " has no " << first;
      } else if (name == "Change Character" && (first == "0" || first == "Hero")) {
        ASSERT_NE(player, nullptr);
        ExpectStates(Named(player->SelfContro, second + suffix), kPlayerStates, second);
      } else if (name == "Change Character" && (first == "1" || first == "Rival" || first == "rival")) {
        ASSERT_NE(rival, nullptr);
        ExpectStates(Named(rival->OtherEnemys, second + suffix), kOpponentStates, second);
      } else if (name == "Change Character") {
        ASSERT_NE(rival, nullptr);
        ExpectStates(Named(rival->Matecontro, second + "_sprite"), {"Idle"}, second);
      } else if (name == "Alt Idle Animation") {
        ASSERT_NE(worn("Max"), nullptr) << "Max stands on the stage with his own look";
        EXPECT_TRUE(worn("Max")->HasState(0, engine::AnimatorStringToHash("-alt")));
      } else if (name == "Defeat Retro" && first == "1") {
        ASSERT_TRUE(rival && player);
        ExpectStates(Named(rival->OtherEnemys, "black" + suffix), kOpponentStates, "black");
        ExpectStates(Named(player->SelfContro, "HERO_Defeat_Scared" + suffix), kPlayerStates, "HERO_Defeat_Scared");
      } else {
        continue;
      }
      ++checked;
    }
    engine::Object::DestroyImmediate(root);
    engine::AssetBundle::UnloadAllAssetBundles(true);
  }
  EXPECT_GT(checked, 0) << "no song names a look or a pose";
  EXPECT_TRUE(lines_.empty()) << lines_.front();
}

}  // namespace
}  // namespace game
