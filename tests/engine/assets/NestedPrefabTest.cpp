#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/PrefabFields.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Resources.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/engine/assets/BundleFixture.h"

using namespace engine;
using assetstest::Bytes;

namespace {

/// On Awake, looks up a path below the top of its instance and notes whether it is there yet.
class Seeker : public Component {
 public:
  std::string label, path;
  static inline std::vector<std::string> seen;

 protected:
  void Awake() override {
    Transform* top = transform();
    while (top->parent() != nullptr) top = top->parent();
    seen.push_back(label + (top->Find(path) != nullptr ? " found " : " missed ") + path);
  }
};

Component* MakeSeeker(GameObject& object, PrefabFields& fields) {
  auto* seeker = object.AddComponent<Seeker>();
  if (seeker == nullptr) return nullptr;  // a dead object takes no components
  fields.Read("label", seeker->label);
  fields.Read("find", seeker->path);
  return seeker;
}

/// Prefabs written as resources under a fresh root folder.
class NestedPrefabTest : public assetstest::BundleTest {
 protected:
  void SetUp() override {
    BundleTest::SetUp();
    [[maybe_unused]] static const bool registered = ComponentRegistry::Register("Seeker", &MakeSeeker);
    Seeker::seen.clear();
    Resources::SetRoot(dir_ / "res");
  }

  void Write(const std::string& path, const std::string& json) {
    const auto file = Resources::Root() / (path + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << json;
  }

  static Vec3 Position(GameObject* root, std::string_view path) {
    return root->transform()->Find(path)->localPosition;
  }
};

constexpr const char* kLanes = R"({"name": "Lanes", "transform": {"position": [1, 2, 3], "scale": [2, 2, 2]},
  "children": [{"name": "Lane0", "components": [{"type": "Seeker", "label": "lane", "find": "Score"}]}]})";

TEST_F(NestedPrefabTest, IncludedPrefabsAreBuiltInlineWithTheEntrysNameActiveAndTransform) {
  Write("Prefabs/hud/Lanes", kLanes);
  Write("Prefabs/hud/Hud", R"({"children": [{"prefab": "Prefabs/hud/Lanes", "name": "Track",
                                             "transform": {"position": [0, -2]}}]})");
  const auto screen = Prefab::Parse(R"({"name": "Screen", "children": [
      {"prefab": "Prefabs/hud/Hud"},
      {"prefab": "Prefabs/hud/Lanes"},
      {"prefab": "Prefabs/hud/Lanes", "name": "Spare", "active": false, "transform": {"scale": [1, 1]}},
      {"name": "Score"}]})",
                                    "Game/Screen");
  ASSERT_NE(screen, nullptr);
  GameObject* root = screen->Instantiate();
  ASSERT_NE(root, nullptr) << testing::PrintToString(lines_);

  // Two levels deep, renamed; only the position given replaces the included root's.
  Transform* track = root->transform()->Find("Hud/Track");
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->localPosition, (Vec3{0, -2, 0}));
  EXPECT_EQ(track->localScale, (Vec3{2, 2, 2}));
  ASSERT_NE(track->Find("Lane0"), nullptr);
  // Without overrides: its own root name (no "(Clone)") and transform.
  EXPECT_EQ(root->transform()->Find("Lanes(Clone)"), nullptr);
  EXPECT_EQ(Position(root, "Lanes"), (Vec3{1, 2, 3}));
  EXPECT_EQ(root->transform()->Find("Lanes")->localScale, (Vec3{2, 2, 2}));
  // Inactive by the entry, with the scale given and the position its own.
  GameObject* spare = root->transform()->Find("Spare")->gameObject();
  EXPECT_FALSE(spare->activeSelf());
  EXPECT_EQ(spare->transform()->localScale, (Vec3{1, 1, 1}));
  EXPECT_EQ(spare->transform()->localPosition, (Vec3{1, 2, 3}));

  // The included components woke once the whole tree stood, so each sees "Score", built after it;
  // the one under the inactive entry did not wake.
  EXPECT_EQ(Seeker::seen, (std::vector<std::string>(2, "lane found Score")));
  EXPECT_TRUE(lines_.empty());
}

TEST_F(NestedPrefabTest, AnOuterComponentFindsIncludedObjectsByPathInAwake) {
  Write("Prefabs/hud/Lanes", kLanes);
  const auto screen = Prefab::Parse(R"({"name": "Screen", "components": [
      {"type": "Seeker", "label": "screen", "find": "Play/Lanes/Lane0"}],
      "children": [{"name": "Play", "children": [{"prefab": "Prefabs/hud/Lanes"}]}, {"name": "Score"}]})",
                                    "Game/Screen");
  ASSERT_NE(screen, nullptr);
  ASSERT_NE(screen->Instantiate(), nullptr);
  ASSERT_EQ(Seeker::seen.size(), 2u);
  EXPECT_EQ(Seeker::seen[0], "screen found Play/Lanes/Lane0");
  EXPECT_EQ(Seeker::seen[1], "lane found Score");
}

TEST_F(NestedPrefabTest, ResourcePrefabsAreReadOncePerFile) {
  Write("Prefabs/hud/Lanes", kLanes);
  const auto first = Prefab::Load("Prefabs/hud/Lanes");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Prefab::Load("Prefabs/hud/Lanes"), first);
  // Another resource folder holds other files: nothing stale is handed out.
  Resources::SetRoot(dir_ / "other");
  EXPECT_EQ(Prefab::Load("Prefabs/hud/Lanes"), nullptr);
  Write("Prefabs/hud/Lanes", R"({"name": "OtherLanes"})");
  const auto other = Prefab::Load("Prefabs/hud/Lanes");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->rootName(), "OtherLanes");
  lines_.clear();
}

TEST_F(NestedPrefabTest, AnIncludedPrefabThatFailsFailsTheWholeInstanceNamingTheChain) {
  Write("Loop/A", R"({"name": "A", "children": [{"prefab": "Loop/B"}]})");
  Write("Loop/B", R"({"name": "B", "children": [{"prefab": "Loop/A"}]})");
  Write("Loop/Self", R"({"name": "Self", "children": [{"name": "Inner", "children": [{"prefab": "Loop/Self"}]}]})");
  Write("Broken/Outer", R"({"name": "Outer", "children": [{"prefab": "Broken/Missing", "name": "Gap"}]})");
  Write("Broken/Field", R"({"name": "Field", "children": [
      {"name": "Body", "components": [{"type": "SpriteRenderer", "sortingOrder": "high"}]}]})");
  // Deep/P0 includes Deep/P1 ... includes Deep/P16: seventeen prefabs, one more than allowed.
  for (int i = 0; i <= 16; ++i)
    Write("Deep/P" + std::to_string(i),
          i == 16 ? R"({"name": "P16"})"
                  : R"({"name": "P)" + std::to_string(i) + R"(", "children": [{"prefab": "Deep/P)" +
                        std::to_string(i + 1) + R"("}]})");
  ASSERT_NE(Prefab::Load("Deep/P1")->Instantiate(), nullptr);  // sixteen deep is allowed

  struct Case {
    const char* prefab;
    std::string message;
  };
  const Case cases[] = {
      {"Loop/A", "Prefab Loop/A > Loop/B > Loop/A: A/B/A: the prefabs include each other"},
      {"Loop/Self", "Prefab Loop/Self > Loop/Self: Self/Inner/Self: the prefabs include each other"},
      {"Broken/Outer", "Prefab Broken/Outer > Broken/Missing: Outer/Gap: the prefab cannot be loaded"},
      {"Deep/P0", "Prefab Deep/P0 > Deep/P1 > Deep/P2 > Deep/P3 > Deep/P4 > Deep/P5 > Deep/P6 > Deep/P7 > Deep/P8 > "
                  "Deep/P9 > Deep/P10 > Deep/P11 > Deep/P12 > Deep/P13 > Deep/P14 > Deep/P15 > Deep/P16: "
                  "P0/P1/P2/P3/P4/P5/P6/P7/P8/P9/P10/P11/P12/P13/P14/P15/P16: prefabs included more than 16 deep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefab);
    lines_.clear();
    const auto prefab = Prefab::Load(c.prefab);
    ASSERT_NE(prefab, nullptr);  // the file itself reads; its inclusions are followed when built
    const std::size_t live = ObjectSlots::LiveCount();
    EXPECT_EQ(prefab->Instantiate(), nullptr);
    EXPECT_EQ(ObjectSlots::LiveCount(), live);
    EXPECT_TRUE(Logged(c.message)) << (lines_.empty() ? "" : lines_.back());
  }

  // A component that cannot be built inside an included prefab: named with the chain and the full
  // object path; the outer component built before it never wakes.
  lines_.clear();
  const auto screen = Prefab::Parse(R"({"name": "Screen", "components": [{"type": "Seeker", "find": "x"}],
      "children": [{"prefab": "Broken/Field", "name": "Hud"}]})",
                                    "Game/Screen");
  ASSERT_NE(screen, nullptr);
  const std::size_t live = ObjectSlots::LiveCount();
  EXPECT_EQ(screen->Instantiate(), nullptr);
  EXPECT_EQ(ObjectSlots::LiveCount(), live);
  EXPECT_EQ(GameObject::Find("Screen(Clone)"), nullptr);
  EXPECT_TRUE(Seeker::seen.empty());
  EXPECT_EQ(lines_, (std::vector<std::string>{"Prefab Game/Screen > Broken/Field: SpriteRenderer on Screen/Hud/Body: "
                                              "the field \"sortingOrder\" is not a whole number"}));
}

TEST_F(NestedPrefabTest, ABundlePrefabIncludesItsOwnAssetsFirstThenResources) {
  // The resource "lanes" is the one a bundle without that asset, or a resource prefab, gets.
  Write("lanes", R"({"name": "ResourceLanes"})");
  Write("Prefabs/common/Frame", R"({"name": "Frame", "children": [{"prefab": "lanes"}]})");
  const std::string stage = R"({"name": "stage", "children": [
      {"prefab": "lanes", "transform": {"position": [0, 3]}}, {"prefab": "Prefabs/common/Frame"}]})";
  const std::string lanes = R"({"name": "BundleLanes", "components": [{"type": "SpriteRenderer", "sprite": "cover"}]})";
  const auto bundle = AssetBundle::LoadFromFile(Pack("scene1", {{"stage", AssetKind::Prefab, Bytes(stage), ""},
                                                                {"lanes", AssetKind::Prefab, Bytes(lanes), ""},
                                                                {"cover", AssetKind::Sprite, Png(4, 2), ""},
                                                                {"loop", AssetKind::Prefab,
                                                                 Bytes(R"({"children": [{"prefab": "loop"}]})"), ""}}));
  ASSERT_NE(bundle, nullptr);
  const auto prefab = bundle->LoadAsset<Prefab>("stage");
  ASSERT_NE(prefab, nullptr) << testing::PrintToString(lines_);
  GameObject* root = prefab->Instantiate();
  ASSERT_NE(root, nullptr) << testing::PrintToString(lines_);

  Transform* own = root->transform()->Find("BundleLanes");
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->localPosition, (Vec3{0, 3, 0}));
  // The included bundle prefab takes its sprites from the bundle too.
  const auto* renderer = own->gameObject()->GetComponent<SpriteRenderer>();
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->sprite, bundle->LoadAsset<Sprite>("cover"));
  EXPECT_NE(root->transform()->Find("Frame/ResourceLanes"), nullptr);
  EXPECT_TRUE(lines_.empty());

  // A bundle prefab that includes itself is caught as well.
  const std::size_t live = ObjectSlots::LiveCount();
  EXPECT_EQ(bundle->LoadAsset<Prefab>("loop")->Instantiate(), nullptr);
  EXPECT_EQ(ObjectSlots::LiveCount(), live);
  EXPECT_TRUE(Logged("Prefab loop > loop: loop/loop: the prefabs include each other"));
}

}  // namespace
