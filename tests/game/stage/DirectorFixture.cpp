/*
 * Builds stage and skin bundles in a temporary cache folder and brings them up through the game's
 * own loading path, so tests drive the stage director on a real prefab. Stage JSON goes into
 * Build, which adapts its look names to the song, packs it, has DataManager load it and hands the
 * song to the director; Stage then looks up objects in the tree the director made. The scene works
 * through statics, DataManager::abBundlePath and RunState::curSong, and its constructor must have
 * set the path before anything is packed or loaded.
 */
#include "tests/game/stage/DirectorFixture.h"

#include <algorithm>
#include <cctype>

#include <gtest/gtest.h>

#include "game/content/SongRules.h"
#include "game/core/RunState.h"

namespace game::test {

namespace {

engine::BundleAsset Text(const std::string& name, engine::AssetKind kind, const std::string& text) {
  engine::BundleAsset asset;
  asset.name = name;
  asset.kind = kind;
  asset.data.assign(text.begin(), text.end());
  return asset;
}

}  // namespace

// The names are pasted into the JSON unescaped, so they must hold no quotes or backslashes. The
// default state is also the first in the list and the one that loops.
std::string ControllerJson(const std::string& name, const std::string& state) {
  return R"({"name": ")" + name + R"(", "layers": [{"name": "Base", "default": ")" + state +
         R"(", "states": [{"name": ")" + state + R"(", "loop": true}, {"name": "Start"}, {"name": "dodge"}]}]})";
}

void PackBundle(const std::filesystem::path& file, const std::string& prefabName, const std::string& prefab,
                const std::vector<std::string>& controllers) {
  std::vector<engine::BundleAsset> assets;
  // An empty prefab text gives a bundle of controllers alone, which is how PackSkin uses it.
  if (!prefab.empty()) assets.push_back(Text(prefabName, engine::AssetKind::Prefab, prefab));
  for (const std::string& c : controllers) assets.push_back(Text(c, engine::AssetKind::Controller, ControllerJson(c)));
  std::string error;
  // A fatal assertion returns from this function only; the caller runs on with the test already
  // marked as failed.
  ASSERT_TRUE(engine::PackAssetBundle(file, assets, &error)) << error;
}

std::string StageJson(const std::string& name, bool heroLook, bool withMate, bool mateLook, bool withMask) {
  const std::string heroController = heroLook ? R"(, "controller": "stagehero_sprite")" : "";
  const std::string mateController = mateLook ? R"(, "controller": "stagemate_sprite")" : "";
  // The children array stays open after "builds" so that the optional children can follow, each
  // bringing its own leading comma; the return closes the array and the object.
  std::string json = R"({"name": ")" + name + R"(", "children": [
    {"name": "bg", "transform": {"position": [0, 0, 5]}, "components": [{"type": "SpriteRenderer", "layer": 8}]},
    {"name": "ot", "transform": {"position": [-1.5, -3, 0]}, "components": [{"type": "SpriteRenderer"},
        {"type": "Animator", "controller": "rival_sprite"},
        {"type": "RivalFSM", "OtherEnemys": ["rival_sprite", "SmokerTrans_sprite"], "BgGround": ["Game/Lanes/Note_Up/base"]}]},
    {"name": "ot1", "transform": {"position": [-2.5, -3, 0]}, "components": [{"type": "SpriteRenderer"},
        {"type": "Animator", "controller": "rival_sprite"}, {"type": "RivalFSM"}]},
    {"name": "hero", "transform": {"position": [1.5, -3, 0]}, "components": [{"type": "SpriteRenderer"},
        {"type": "Animator")" + heroController + R"(}, {"type": "PlayerFSM", "SelfContro": ["hero_sprite", "hero2_sprite"]}]},
    {"name": "Mask", "components": [{"type": "SpriteRenderer", "color": [0, 0, 0, 0]}]},
    {"name": "Word", "children": [{"name": "box", "children": [{"name": "text"}]}]},
    {"name": "hidden", "active": false, "children": [{"name": "deep", "active": false}]},
    {"name": "builds"})";
  if (withMate)
    json += R"(,
    {"name": "mate", "transform": {"position": [0.5, -3, 0]}, "components": [{"type": "SpriteRenderer"},
        {"type": "Animator")" + mateController + R"(}]})";
  if (withMask) json += R"(,
    {"name": "bgmask", "components": [{"type": "SpriteRenderer"}]})";
  return json + "]}";
}

StageScene::StageScene() {
  DataManager::abBundlePath = cache.path().string();
  cameraObject = engine::GameObject::Create("BGCamera");
  cameraObject->transform()->localPosition = {0, 0, -10};
  camera = cameraObject->AddComponent<engine::Camera>();
  if (camera) camera->orthographicSize = 6.4f;
  cameraObject->AddComponent<BGcameraMove>();
  background = engine::GameObject::Create("Background");
  // The child is in place before BGManager is added to its parent.
  engine::GameObject::Create("Mask", background->transform());
  director = background->AddComponent<BGManager>();
}

// Members outlive this body, so the objects go while the driver and the cache folder still exist,
// and the bundles are unloaded once the objects that used them are gone.
StageScene::~StageScene() {
  engine::Object::DestroyImmediate(background);
  engine::Object::DestroyImmediate(cameraObject);
  DataManager::ABUnload();
}

std::shared_ptr<SongData> StageScene::Song(const std::string& id, const std::string& scene, const std::string& player2,
                                           const std::string& tag) {
  auto song = std::make_shared<SongData>();
  song->SongID = id;
  song->SongScene = scene;
  song->Player2 = player2;
  song->SongName = "song" + id;
  song->tag = tag;
  return song;
}

void StageScene::Build(const std::shared_ptr<SongData>& song, const std::string& stageJson) {
  // One name serves as both file and prefab name: scene "scene37" with second player "rival" gives
  // "scene37_rival".
  const std::string name = song->SongScene + "_" + song->Player2;
  // The stage's own looks, named as the stages of the song's era name them.
  const bool early = SongRules::NumericId(song->SongID) < 1085;
  std::string json = stageJson;
  // Both are packed whether or not the JSON refers to them, so any flags given to StageJson find
  // their controllers.
  std::vector<std::string> controllers = {"stagehero_sprite", "stagemate_sprite"};
  for (const std::string look : {"rival", "SmokerTrans", "hero", "hero2"}) {
    const std::string short_ = look + "_sprite";
    const std::string named = early ? look + "_assets_sprite" : short_;
    // The quotes are part of the search, so "hero_sprite" does not match inside
    // "stagehero_sprite". With a numeric id of 1084, "rival_sprite" becomes "rival_assets_sprite";
    // from 1085 on the name is replaced by itself, and only resuming past the replacement keeps
    // the loop from finding the same spot forever.
    for (std::size_t at = json.find("\"" + short_ + "\""); at != std::string::npos;
         at = json.find("\"" + short_ + "\"", at + named.size()))
      json.replace(at + 1, short_.size(), named);
    controllers.push_back(named);
  }
  // The file must be in the cache before ABLoadAssets runs, and the song's assets are loaded
  // before the director is asked for the stage.
  PackBundle(cache.path() / name, name, json, controllers);
  RunState::curSong = song;
  DataManager::ABLoadAssets(*song);
  director->AddBg(song);
}

// Only the file name is lower-cased; the controllers inside keep their case, so "Foo" gives the
// file "foo" with "Foo_sprite" and "Foo_image".
void StageScene::PackSkin(const std::string& name) {
  std::string file = name;
  // Taking the character as unsigned matters because std::tolower is undefined for negative values
  // other than EOF.
  std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return std::tolower(c); });
  PackBundle(cache.path() / file, "", "", {name + "_sprite", name + "_image"});
}

// The path starts below the stage root, as in "Word/box/text". The result is null both when the
// director has no stage and when the path leads nowhere.
engine::GameObject* StageScene::Stage(const std::string& path) const {
  engine::GameObject* root = director->ParentObj.Get();
  engine::Transform* found = root ? root->transform()->Find(path) : nullptr;
  return found ? found->gameObject() : nullptr;
}

}  // namespace game::test
