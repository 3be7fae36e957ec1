// The machines as a stage bundle builds them: the alternative controllers and pictures named on
// the stage, registered under names cut by the song's suffix rule; fields of the wrong shape; and
// a copied character that makes its own states.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/stage/PlayerFSM.h"
#include "game/stage/PlayerFSM1.h"
#include "game/stage/RivalFSM.h"
#include "tests/game/stage/StageFixture.h"

namespace game {
namespace {

using stagetest::StageTest;

// Writes a small controller as JSON and hands over its bytes, the form in which a bundle stores an
// asset. Both states loop, so a character wearing it never runs out of animation.
engine::BundleAsset ControllerAsset(const std::string& name) {
  const std::string json = R"({"name": ")" + name + R"(", "layers": [{"name": "Base", "default": "HERO_NOTE_Idle",
      "states": [{"name": "HERO_NOTE_Idle", "length": 1, "loop": true}, {"name": "Other_Idle", "length": 1, "loop": true}]}]})";
  return {name, engine::AssetKind::Controller, std::vector<std::uint8_t>(json.begin(), json.end()), {}};
}

// The name given here is the one the bundle is asked for; the JSON carries the root object's name
// separately.
engine::BundleAsset PrefabAsset(const std::string& name, const std::string& json) {
  return {name, engine::AssetKind::Prefab, std::vector<std::uint8_t>(json.begin(), json.end()), {}};
}

// "missing_sprite" is deliberately absent from the assets Build packs, and "tiny_sprite" has 11
// characters, too few to lose a 14-character suffix.
constexpr const char* kStage = R"({"name": "scene7_rival", "children": [
    {"name": "hero", "components": [
      {"type": "Animator", "controller": "whitehero_assets_sprite"},
      {"type": "PlayerFSM", "SelfContro": ["whitehero_assets_sprite", "HERO_Defeat_Nomal_sprite", "missing_sprite",
                                    "tiny_sprite"]}]},
    {"name": "hero2", "components": [
      {"type": "Animator", "controller": "whitehero_assets_sprite"},
      {"type": "PlayerFSM1", "SelfContro": ["whitehero_assets_sprite"]}]},
    {"name": "ot", "components": [
      {"type": "Animator", "controller": "SmokerTrans_sprite"},
      {"type": "RivalFSM", "OtherEnemys": ["SmokerTrans_sprite"], "Matecontro": ["mateB_sprite"],
       "BgGround": ["UIPanel/SkinPanel/skin/shot/game_ui_bg_sight_2"]}]}]})";

class StagePrefabTest : public StageTest {
 protected:
  // Packs the assets, loads the bundle back and instantiates the stage, so names are resolved
  // through a real bundle. Returns null when the bundle does not load or the stage is refused. The
  // same file is written each time, so a test unloads bundle_ before building again.
  engine::GameObject* Build(const char* prefab = kStage) {
    const std::vector<engine::BundleAsset> assets = {
        ControllerAsset("whitehero_assets_sprite"), ControllerAsset("HERO_Defeat_Nomal_sprite"),
        ControllerAsset("SmokerTrans_sprite"), ControllerAsset("mateB_sprite"),    ControllerAsset("tiny_sprite"),
        PrefabAsset("scene7_rival", prefab)};
    std::string error;
    EXPECT_TRUE(engine::PackAssetBundle(dir_.path() / "scene7_rival", assets, &error)) << error;
    bundle_ = engine::AssetBundle::LoadFromFile(dir_.path() / "scene7_rival");
    if (!bundle_) return nullptr;
    const std::shared_ptr<engine::Prefab> stage = bundle_->LoadAsset<engine::Prefab>("scene7_rival");
    return stage ? stage->Instantiate() : nullptr;
  }
  // Names come in the map's own order, which the expected lists must follow: capitals sort before
  // small letters, so "HERO_Defea" precedes "tiny_sprite".
  template <class Map>
  static std::vector<std::string> Keys(const Map& map) {
    std::vector<std::string> keys;
    for (const auto& [name, value] : map) keys.push_back(name);
    return keys;
  }
  // Null when the child is missing or does not carry the machine, so callers assert on the result
  // before using it.
  template <class Machine>
  static Machine* On(engine::GameObject* stage, const char* child) {
    engine::Transform* found = stage->transform()->Find(child);
    return found ? found->gameObject()->GetComponent<Machine>() : nullptr;
  }

  std::shared_ptr<engine::AssetBundle> bundle_;
};

TEST_F(StagePrefabTest, ControllersAreRegisteredUnderNamesCutByTheSongsSuffixRule) {
  struct Case {
    const char* song;
    std::vector<std::string> player, secondPlayer, opponent;
  };
  // Worked through: "whitehero_assets_sprite" has 23 characters, leaving "whitehero" after losing
  // 14 and "whitehero_assets" after losing 7. "SmokerTrans_sprite" has 18, so an early song cuts
  // it to "Smok".
  const std::vector<Case> cases = {
      // Below 1085 stage names end in "_assets_sprite" (14), from 1085 in "_sprite" (7); the
      // second player always loses 14 and the partner 7. A name too short to lose them stays whole.
      {"1002", {"HERO_Defea", "tiny_sprite", "whitehero"}, {"whitehero"}, {"Smok"}},
      {"1085", {"HERO_Defeat_Nomal", "tiny", "whitehero_assets"}, {"whitehero"}, {"SmokerTrans"}},
  };
  for (const Case& c : cases) {
    // Must precede Build: no frame runs before the checks, so the names are cut by the song that
    // is current while the stage is being made.
    RunState::curSong->SongID = c.song;
    engine::GameObject* stage = Build();
    ASSERT_NE(stage, nullptr) << c.song;
    const PlayerFSM* hero = On<PlayerFSM>(stage, "hero");
    const PlayerFSM1* hero2 = On<PlayerFSM1>(stage, "hero2");
    const RivalFSM* rival = On<RivalFSM>(stage, "ot");
    ASSERT_TRUE(hero && hero2 && rival) << c.song;
    // Four names are listed and one finds nothing, which leaves three without refusing the stage.
    EXPECT_EQ(hero->SelfContro.size(), 3u) << "a name that finds nothing is left out";
    EXPECT_EQ(Keys(hero->SelfController), c.player) << c.song;
    EXPECT_EQ(Keys(hero2->SelfController), c.secondPlayer) << c.song;
    EXPECT_EQ(Keys(rival->OtherEnemysController), c.opponent) << c.song;
    EXPECT_EQ(Keys(rival->OtherMateController), std::vector<std::string>{"mateB"}) << c.song;
    // A picture is registered under the last part of its path, with no suffix cut off, whatever
    // the song.
    EXPECT_EQ(Keys(rival->OtherEnemysBgGround), std::vector<std::string>{"game_ui_bg_sight_2"}) << c.song;
    // The map refers to the same controller as the list; only the name differs.
    EXPECT_EQ(rival->OtherEnemysController.begin()->second, rival->OtherEnemys.front());
    // The stage wears controllers from the bundle, so it goes first and the bundle after it. The
    // next case then packs and loads afresh.
    engine::Object::DestroyImmediate(stage);
    bundle_->Unload(true);
  }
}

TEST_F(StagePrefabTest, AControllerListThatIsNotAListOfNamesRefusesTheStage) {
  // A single name where a list belongs refuses the whole stage, unlike a listed name that finds
  // nothing, which is merely left out.
  EXPECT_EQ(Build(R"({"name": "scene7_rival", "children": [{"name": "hero", "components": [
      {"type": "PlayerFSM", "SelfContro": "whitehero_assets_sprite"}]}]})"),
            nullptr);
  // The bundle itself loaded, only its stage was refused, so it still has to be unloaded before
  // the file is packed again.
  bundle_->Unload(true);
  // Here the field is a list, but its element is a number, and that is refused as well.
  EXPECT_EQ(Build(R"({"name": "scene7_rival", "children": [{"name": "ot", "components": [
      {"type": "RivalFSM", "BgGround": [3]}]}]})"),
            nullptr);
}

TEST_F(StagePrefabTest, ACopiedCharacterKeepsTheControllersAndMakesItsOwnStates) {
  engine::GameObject* stage = Build();
  ASSERT_NE(stage, nullptr);
  // Lets the original enter its first state before it is copied; otherwise there would be no state
  // for the copy to wrongly share.
  driver.Step();
  PlayerFSM* hero = On<PlayerFSM>(stage, "hero");
  ASSERT_NE(hero, nullptr);
  PlayerFSM* copy = engine::Instantiate(hero);
  ASSERT_NE(copy, nullptr);
  // The copy needs a frame of its own to make its states.
  driver.Step();
  EXPECT_EQ(Keys(copy->SelfController), Keys(hero->SelfController));
  ASSERT_NE(copy->currentState, nullptr);
  // The current state must come from the copy's own table. One still pointing at the original's
  // state would have the two characters acting through the same object.
  EXPECT_TRUE(copy->currentState == copy->States.Find(HeroStateType::idle_Dance));
  EXPECT_NE(copy->currentState, hero->currentState);
}

}  // namespace
}  // namespace game
