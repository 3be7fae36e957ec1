#pragma once
// A game scene with the stage director and the stage camera, and stage bundles packed for a test:
// a stage prefab of named children with small controllers, in the cache folder under the stage's
// name, and skin bundles beside it.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/render/Camera.h"
#include "game/content/DataManager.h"
#include "game/core/SongData.h"
#include "game/stage/BGManager.h"
#include "game/stage/BGcameraMove.h"
#include "tests/support/TempDir.h"

namespace game::test {

/// A controller of one looping state, named `name`.
std::string ControllerJson(const std::string& name, const std::string& state = "Idle");  // also "Start", "dodge"

/// Writes the bundle file `<cache>/<file>` holding the prefab `prefabName` (JSON `prefab`) and one
/// controller per name of `controllers`.
void PackBundle(const std::filesystem::path& file, const std::string& prefabName, const std::string& prefab,
                const std::vector<std::string>& controllers);

/// A stage object tree: "bg", "ot" (opponent machine with the looks "rival_sprite" and
/// "SmokerTrans_sprite", the background "night"), "hero" (player machine with "hero_sprite",
/// "hero2_sprite"; its own controller only with `heroLook`), "mate" (with `mateLook`, unless
/// `withMate` is false), "ot1", "Mask", "bgmask" (with `withMask`), "builds".
std::string StageJson(const std::string& name, bool heroLook, bool withMate, bool mateLook, bool withMask);

struct StageScene {
  engine::HeadlessDriver driver;
  TempDir cache;
  engine::GameObject* background = nullptr;
  BGManager* director = nullptr;
  engine::GameObject* cameraObject = nullptr;
  engine::Camera* camera = nullptr;

  StageScene();
  ~StageScene();
  StageScene(const StageScene&) = delete;
  StageScene& operator=(const StageScene&) = delete;
  /// A song record.
  static std::shared_ptr<SongData> Song(const std::string& id, const std::string& scene, const std::string& player2,
                                        const std::string& tag = "");
  /// Makes the song the run's, packs its stage into the cache, loads its bundles and builds the stage.
  void Build(const std::shared_ptr<SongData>& song, const std::string& stageJson);
  /// Packs a skin bundle as the shop downloads it: "<lower-cased name>" with "<name>_sprite".
  void PackSkin(const std::string& name);
  /// The stage child at `path`, or null.
  engine::GameObject* Stage(const std::string& path) const;
};

}  // namespace game::test
