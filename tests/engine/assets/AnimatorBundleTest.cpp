/*
 * Checks where an animation controller and its frames are found: in the asset bundle, or else in
 * the resource folder. The test writes a small resource folder, packs a bundle with a sheet, two
 * controllers and a prefab, then loads the controllers directly and through the prefab's Animator
 * components. Later checks build on earlier ones, since the bundle hands out the same shared
 * controller and the log is cleared part way.
 */
#include <fstream>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Resources.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/engine/assets/BundleFixture.h"

using namespace engine;
using assetstest::Bytes;

namespace {

class AnimatorBundleTest : public assetstest::BundleTest {};

TEST_F(AnimatorBundleTest, ControllersComeFromTheBundleThenTheResources) {
  // A built-in sheet and controller, for what the bundle does not hold.
  const auto resources = dir_ / "resources";
  // The folder has to exist first, as std::ofstream creates files but no directories.
  std::filesystem::create_directories(resources / "Skin");
  const auto picture = Png(4, 4);
  std::ofstream(resources / "Skin/shared.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
  std::ofstream(resources / "Skin/mate_sprite.controller")
      << R"({"layers": [{"states": [{"name": "Idle", "loop": true, "frames": ["Skin/shared"]}]}]})";
  // Set before the bundle is loaded, because its controller and prefab refer to Skin/shared and
  // Skin/mate_sprite, which the bundle does not hold.
  Resources::SetRoot(resources);

  const std::string atlas = R"({"frames": {"a": {"x": 0, "y": 0, "w": 4, "h": 4}, "b": {"x": 4, "y": 0, "w": 4, "h": 4}}})";
  // A frame name with # picks one part of a sheet, here a or b of hero; a name without it means a
  // whole picture.
  const std::string hero = R"({"layers": [{"states": [
      {"name": "HERO_NOTE_Idle", "fps": 10, "loop": true, "frames": ["hero#a", "hero#b", "Skin/shared"]}]}]})";
  const std::string broken = R"({"layers": [{"states": [{"name": "Idle", "frames": ["hero#c"]}]}]})";
  const std::string stage = R"({"name": "scene7_rival", "children": [
      {"name": "hero", "components": [{"type": "SpriteRenderer"},
                                      {"type": "Animator", "controller": "hero_sprite", "speed": 2}]},
      {"name": "mate", "components": [{"type": "SpriteRenderer"}, {"type": "Animator", "controller": "Skin/mate_sprite"}]},
      {"name": "ot", "components": [{"type": "SpriteRenderer"}, {"type": "Animator", "controller": "nowhere"}]}]})";
  const auto bundle = AssetBundle::LoadFromFile(Pack("scene7_rival", {{"hero", AssetKind::SpriteSheet, Png(8, 4), atlas},
                                                                      {"hero_sprite", AssetKind::Controller, Bytes(hero), ""},
                                                                      {"broken_sprite", AssetKind::Controller, Bytes(broken), ""},
                                                                      {"scene7_rival", AssetKind::Prefab, Bytes(stage), ""}}));
  ASSERT_NE(bundle, nullptr);

  const std::shared_ptr<AnimatorController> controller = bundle->LoadAsset<AnimatorController>("hero_sprite");
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->name(), "hero_sprite");
  EXPECT_EQ(bundle->LoadAsset<const AnimatorController>("hero_sprite"), controller);  // loaded once, shared
  const auto& frames = controller->layers()[0].states[0].frames;
  ASSERT_EQ(frames.size(), 3u);
  // Equal pointers show that the controller uses the very sprite the bundle hands out, not one cut
  // separately.
  EXPECT_EQ(frames[1], bundle->LoadAsset<Sprite>("hero#b"));  // the bundle's sheet
  EXPECT_EQ(frames[2]->rect.w, 4);                            // a built-in picture
  // Checked at this point because the next loads are meant to log.
  EXPECT_TRUE(lines_.empty());

  // One missing frame refuses the whole controller: the atlas of hero has a and b but no c. The
  // layer is unnamed, so the message calls it by its index, Layer 0.
  EXPECT_EQ(bundle->LoadAsset<AnimatorController>("broken_sprite"), nullptr);
  EXPECT_EQ(bundle->LoadAsset<AnimatorController>("hero"), nullptr);  // a sheet, not a controller
  EXPECT_TRUE(Logged("AssetBundle scene7_rival: Animation controller broken_sprite, layer Layer 0, state Idle: no "
                     "sprite hero#c"));
  lines_.clear();

  // The prefab's Animator fields: a controller of its bundle, then a resource path.
  const auto prefab = bundle->LoadAsset<Prefab>("scene7_rival");
  ASSERT_NE(prefab, nullptr);
  GameObject* root = prefab->Instantiate();
  ASSERT_NE(root, nullptr);
  // Returns null when the child or its Animator is missing, so the assertion below stops the test
  // before a pointer is used.
  auto animatorOf = [root](const char* child) -> Animator* {
    Transform* found = root->transform()->Find(child);
    return found ? found->gameObject()->GetComponent<Animator>() : nullptr;
  };
  Animator* heroAnimator = animatorOf("hero");
  Animator* mateAnimator = animatorOf("mate");
  Animator* otAnimator = animatorOf("ot");
  ASSERT_TRUE(heroAnimator && mateAnimator && otAnimator);
  EXPECT_EQ(heroAnimator->runtimeAnimatorController(), controller);
  EXPECT_EQ(heroAnimator->speed, 2);
  EXPECT_EQ(mateAnimator->runtimeAnimatorController(), AnimatorController::Load("Skin/mate_sprite"));
  // An unknown controller does not cost the component: the Animator exists without one, and the
  // log gives its path in the tree.
  EXPECT_FALSE(otAnimator->hasController());
  EXPECT_TRUE(Logged("Animator on scene7_rival/ot: no animation controller nowhere"));

  // At 10 fps 0.15 s lies in the second frame, index 1; unscaled, 0.075 s would still show index
  // 0.
  heroAnimator->Step(0.075f);  // 0.15 s at speed 2
  const auto* heroRenderer = heroAnimator->gameObject()->GetComponent<SpriteRenderer>();
  ASSERT_NE(heroRenderer, nullptr);
  EXPECT_EQ(heroRenderer->sprite, frames[1]);
}

}  // namespace
