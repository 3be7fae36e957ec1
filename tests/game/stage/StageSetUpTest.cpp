// The stage a song gets: where the camera and the stage stand, which skins the characters wear,
// which children the director binds, and the lane mask.
#include <gtest/gtest.h>

#include <optional>

#include "engine/anim/Animator.h"
#include "engine/platform/Preferences.h"
#include "engine/render/SpriteRenderer.h"
#include "game/content/SaveData.h"
#include "game/core/RunState.h"
#include "game/play/CameraSetting.h"
#include "tests/game/stage/DirectorFixture.h"

namespace game::test {
namespace {

std::string ControllerOf(engine::GameObject* object) {
  auto* animator = object ? object->GetComponent<engine::Animator>() : nullptr;
  return animator && animator->hasController() ? animator->runtimeAnimatorController()->name() : "";
}

void ExpectNear(engine::Vec3 got, engine::Vec3 want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-4) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4) << what;
}

// The stage asset's root stands at (0.3, 0.4, 0), so a stage left where the asset has it shows.
std::string Raised(std::string json) {
  return json.insert(json.find("\"children\""), R"("transform": {"position": [0.3, 0.4, 0]}, )");
}

TEST(StageSetUp, CameraAndStagePlacesBySongAndScene) {
  struct Case {
    const char* id;
    const char* scene;
    float cameraY;
    float size;
    engine::Vec3 stage;
    float opponentY;
  };
  const engine::Vec3 asset{0.3f, 0.4f, 0};
  const Case cases[] = {
      {"1012", "scene7", -2.8f, 6.4f, asset, -3},
      {"1030", "scene8", -1.58f, 7.6f, asset, -3},
      {"1067", "scene13", -2.5f, 7, asset, -3},
      {"1034", "scene15", -3, 14, asset, -3},  // the ball stage's size over its scene's 6.3
      {"1050", "scene15", -3, 6.3f, asset, -3},
      {"1062", "scene2", -1.5f, 6.4f, asset, -3},
      {"1090", "scene37", -2.5f, 6.4f, {0, 1.2f, 0}, -3},
      {"1095", "scene37", -2.5f, 6.4f, {0, 1.2f, 0}, -4},
      {"1098", "scene37", -2.5f, 6.4f, asset, -3},
      {"1108", "scene7", -2.7f, 6.4f, {0, 0, 0}, -3},
      {"1121", "scene40", -3.5f, 6.4f, asset, -3},
      {"1172", "scene40", -2.7f, 6.4f, {0, 0, 0}, -3},
  };
  for (const Case& c : cases) {
    StageScene scene;
    scene.Build(StageScene::Song(c.id, c.scene, "rival"), Raised(StageJson("x", true, true, true, false)));
    const std::string what = std::string(c.id) + " on " + c.scene;
    ASSERT_TRUE(scene.director->ParentObj) << what;
    ExpectNear(scene.cameraObject->transform()->position(), {0, c.cameraY, -10}, what);
    EXPECT_FLOAT_EQ(scene.camera->orthographicSize, c.size) << what;
    ExpectNear(scene.director->ParentObj->transform()->localPosition, c.stage, what);
    EXPECT_FLOAT_EQ(scene.Stage("ot")->transform()->localPosition.y, c.opponentY) << what;
    EXPECT_FLOAT_EQ(scene.Stage("ot")->transform()->localPosition.x, -1.5f) << what;
  }
}

TEST(StageSetUp, SkinsWornAndPartnerShownOrHidden) {
  struct Case {
    const char* id;
    const char* scene;
    const char* tag;
    bool bgSkin, mateSkin;  // the catalogue asks for the shop's skins (songs from 1085)
    int skinId, skinMateId;
    bool heroLook, mateLook;  // the stage gives its characters looks of their own
    std::string hero, mate;   // controllers worn afterwards ("" none)
    bool mateActive;
    float mateY;  // local: lowered for the skins drawn taller
  };
  const Case cases[] = {
      // Early songs dress both.
      {"1012", "scene7", "", false, false, 3, 2, false, false, "heroGhost_assets_sprite", "mateGhost_sprite", true, -3.2f},
      {"1012", "scene7", "", false, false, 3, 6, false, true, "heroGhost_assets_sprite", "Christmas_sprite", true, -3.4f},
      // The skin with its own partner hides the stage's, after the partner was dressed.
      {"1012", "scene7", "", false, false, 1, 5, false, false, "heroAndMate_assets_sprite", "mateNeon_sprite", false, -3.2f},
      // The partner of 1035 keeps the stage's look; a player with a look of its own keeps it.
      {"1035", "scene7", "", false, false, 3, 2, true, true, "stagehero_sprite", "stagemate_sprite", true, -3},
      // Songs from 1085 wear the shop's skins only when the catalogue asks and one is chosen.
      {"1090", "scene37", "", false, true, 3, 0, true, true, "stagehero_sprite", "stagemate_sprite", true, -3},
      {"1090", "scene37", "", true, true, 3, 2, true, true, "heroGhost_assets_sprite", "mateGhost_sprite", true, -3.2f},
      {"1090", "scene37", "", true, false, 0, 2, true, true, "stagehero_sprite", "stagemate_sprite", true, -3},
      // 1085 still dresses any stage partner (skin 0 is built in).
      {"1085", "scene37", "", false, false, 0, 0, true, true, "stagehero_sprite", "", true, -3},
      // From 1191 a bare active partner is dressed, one with a look keeps it.
      {"1195", "scene45", "", false, false, 0, 2, true, false, "stagehero_sprite", "mateGhost_sprite", true, -3.2f},
      {"1195", "scene45", "", false, false, 0, 2, true, true, "stagehero_sprite", "stagemate_sprite", true, -3},
  };
  for (const Case& c : cases) {
    StageScene scene;
    SaveData::Instance().skinId = c.skinId;
    SaveData::Instance().skinMateId = c.skinMateId;
    for (const char* skin : {"heroGhost_assets", "heroAndMate_assets", "mateGhost", "mateNeon", "Christmas"})
      scene.PackSkin(skin);
    auto song = StageScene::Song(c.id, c.scene, "rival", c.tag);
    song->IsBgskin = c.bgSkin ? 1 : 0;
    song->IsMateskin = c.mateSkin ? 1 : 0;
    scene.Build(song, StageJson("x", c.heroLook, true, c.mateLook, false));
    const std::string what = std::string(c.id) + " skins " + std::to_string(c.skinId) + "/" + std::to_string(c.skinMateId);
    ASSERT_TRUE(scene.director->ParentObj) << what;
    EXPECT_EQ(ControllerOf(scene.Stage("hero")), c.hero) << what;
    if (!c.mate.empty()) {
      EXPECT_EQ(ControllerOf(scene.Stage("mate")), c.mate) << what;
    } else {
      EXPECT_NE(ControllerOf(scene.Stage("mate")), "stagemate_sprite") << what;
    }
    EXPECT_EQ(scene.Stage("mate")->activeSelf(), c.mateActive) << what;
    EXPECT_NEAR(scene.Stage("mate")->transform()->localPosition.y, c.mateY, 1e-4) << what;
  }
}

TEST(StageSetUp, SkinPlacementsOfPlayerBackgroundAndPartner) {
  {
    StageScene scene;  // the tall skin; a blocks stage pushes the background back
    SaveData::Instance().skinId = 10;
    scene.PackSkin("heroGuest_assets");
    scene.Build(StageScene::Song("1040", "scene20", "rival", "blocks"), StageJson("x", false, false, false, false));
    EXPECT_EQ(scene.Stage("hero")->transform()->localScale, (engine::Vec3{10, 10, 1}));
    EXPECT_FLOAT_EQ(scene.Stage("bg")->transform()->position().z, 50);
    EXPECT_EQ(scene.Stage("bg")->transform()->localScale, (engine::Vec3{5, 5, 1}));
  }
  {
    StageScene scene;  // ... except on scene24
    scene.Build(StageScene::Song("1040", "scene24", "rival", "blocks"), StageJson("x", false, false, false, false));
    EXPECT_FLOAT_EQ(scene.Stage("bg")->transform()->position().z, 5);
  }
  {
    StageScene scene;
    scene.Build(StageScene::Song("1060", "scene29", "rival"), StageJson("x", true, true, true, false));
    ExpectNear(scene.Stage("mate")->transform()->position(), {0.41f, -3.6f, 0}, "scene29");
  }
  {
    StageScene scene;
    scene.Build(StageScene::Song("1145", "scene38", "rival"), StageJson("x", true, true, true, false));
    ExpectNear(scene.Stage("hero")->transform()->localPosition, {0, -4.7f, 0}, "1145");
    EXPECT_FLOAT_EQ(scene.Stage("hero")->transform()->localScale.y, 0.8f);
  }
}

TEST(StageSetUp, BindsTheNamedChildrenOnlyForScriptedSongs) {
  {
    StageScene scene;
    scene.Build(StageScene::Song("1062", "scene2", "rival"), StageJson("x", true, true, true, false));
    EXPECT_FALSE(scene.director->SelfObj);
    EXPECT_FALSE(scene.director->OtherObj);
    EXPECT_FALSE(scene.director->rivalfsm);
    EXPECT_FALSE(scene.director->Mask);
  }
  for (const char* id : {"1084", "1100"}) {
    StageScene scene;
    scene.Build(StageScene::Song(id, "scene2", "rival"), StageJson("x", true, true, true, false));
    EXPECT_EQ(scene.director->SelfObj.Get(), scene.Stage("hero")) << id;
    EXPECT_EQ(scene.director->OtherObj.Get(), scene.Stage("ot")) << id;
    EXPECT_EQ(scene.director->OtherObj1.Get(), scene.Stage("ot1")) << id;
    EXPECT_EQ(scene.director->MateObj.Get(), scene.Stage("mate")) << id;
    EXPECT_EQ(scene.director->BgObj.Get(), scene.Stage("bg")) << id;
    EXPECT_EQ(scene.director->Mask.Get(), scene.Stage("Mask")) << id;
    EXPECT_EQ(scene.director->word.Get(), scene.Stage("Word")) << id;
    EXPECT_TRUE(scene.director->rivalfsm) << id;
    EXPECT_TRUE(scene.director->rivalfsm1) << id;
    EXPECT_TRUE(scene.director->PlayerFSM) << id;
  }
  {
    StageScene scene;  // the second opponent's machine is left out in 1114
    scene.Build(StageScene::Song("1114", "scene2", "rival"), StageJson("x", true, true, true, false));
    EXPECT_TRUE(scene.director->OtherObj1);
    EXPECT_FALSE(scene.director->rivalfsm1);
  }
  {
    StageScene scene;  // a stage without a player: nothing bound to it
    std::string json = StageJson("x", true, true, true, false);
    json.replace(json.find("\"name\": \"hero\""), 14, "\"name\": \"nohero\"");
    scene.Build(StageScene::Song("1100", "scene2", "rival"), json);
    EXPECT_FALSE(scene.director->SelfObj);
    EXPECT_FALSE(scene.director->PlayerFSM);
  }
}

TEST(StageSetUp, OpeningLooksOfTheOldStyleSongs) {
  {
    StageScene scene;
    scene.Build(StageScene::Song("1067", "scene13", "rival"), StageJson("x", true, true, true, false));
    EXPECT_EQ(ControllerOf(scene.Stage("ot")), "rival_assets_sprite");
    EXPECT_EQ(ControllerOf(scene.Stage("hero")), "hero2_assets_sprite");
  }
  {
    StageScene scene;
    scene.Build(StageScene::Song("1079", "scene13", "rival"), StageJson("x", true, true, true, false));
    EXPECT_EQ(ControllerOf(scene.Stage("ot")), "SmokerTrans_assets_sprite");
  }
}

TEST(StageSetUp, LaneMaskNowPrefabAndARebuild) {
  TempDir prefs;
  ASSERT_TRUE(engine::Preferences::Open(prefs.path() / "prefs.db"));
  StageScene scene;
  CameraSetting::CameraMult = 1.2f;
  scene.Build(StageScene::Song("1100", "scene36", "rival"), StageJson("x", true, true, true, true));
  EXPECT_EQ(engine::Preferences::Current()->GetString("NowPrefab"), "scene36_rival");
  EXPECT_TRUE(RunState::isbgmask);
  EXPECT_EQ(RunState::bgaskObj.Get(), scene.Stage("bgmask"));
  EXPECT_EQ(scene.Stage("bgmask")->transform()->localScale, (engine::Vec3{1.2f, 1.2f, 1.2f}));
  EXPECT_EQ(RunState::CurModeScene.Get(), scene.director->ParentObj.Get());
  EXPECT_EQ(scene.background->transform()->GetChild(1)->gameObject(), scene.director->ParentObj.Get())
      << "the stage is the director's second child, after its mask";

  // A retry builds the stage again: the earlier one goes, and a stage without the layer clears it.
  const engine::Weak<engine::GameObject> first = scene.director->ParentObj;
  DataManager::ABUnload();
  scene.Build(StageScene::Song("1101", "scene37", "rival"), StageJson("y", true, true, true, false));
  EXPECT_FALSE(first);
  scene.driver.Step();
  EXPECT_EQ(scene.background->transform()->childCount(), 2);
  EXPECT_FALSE(RunState::isbgmask);
  EXPECT_FALSE(RunState::bgaskObj);
  engine::Preferences::Close();
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// The tutorial chapter's stages are built in: no bundle is needed.
TEST(StageSetUp, Scene1StagesAreBuiltIn) {
  StageScene scene;
  const auto song = StageScene::Song("1002", "scene1", "rival");
  RunState::curSong = song;
  scene.director->AddBg(song);
  ASSERT_TRUE(scene.director->ParentObj);
  EXPECT_EQ(scene.director->ParentObj->name(), "scene1_rival(Clone)");
  EXPECT_TRUE(scene.Stage("ot"));
  EXPECT_TRUE(scene.Stage("hero"));
  ExpectNear(scene.cameraObject->transform()->position(), {0, -1.5f, -10}, "scene1");

  StageScene missing;  // a stage that is neither built in nor loaded builds nothing
  missing.director->AddBg(StageScene::Song("1012", "scene7", "rival"));
  EXPECT_FALSE(missing.director->ParentObj);
}

}  // namespace
}  // namespace game::test
