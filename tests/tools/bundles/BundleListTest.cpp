// A bundle list packs into the content tree as the engine reads it: a stage's prefab, its sprite
// sheet (frames drawn from the sheet the prefab names), a controller and a text, each read from the
// first source folder holding it; a list that names what is not there packs nothing.
#include "tools/bundles/BundleList.h"

#include <gtest/gtest.h>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/engine/assets/BundleFixture.h"
#include "tools/common/Files.h"

namespace tools {
namespace {

// Adds file helpers on top of the base fixture, with every path taken below dir_. An assertion in
// a helper only leaves that helper, so after a failed write the test itself still runs on, already
// marked as failed.
class BundleListTest : public assetstest::BundleTest {
 protected:
  void Write(const std::filesystem::path& file, std::string_view bytes) { ASSERT_EQ(WriteFile(dir_ / file, bytes), ""); }
  void WritePng(const std::filesystem::path& file, int w, int h) {
    const auto png = Png(w, h);
    Write(file, std::string(png.begin(), png.end()));
  }
  // The order is the search order: art is looked through before prefabs.
  std::vector<std::filesystem::path> From() const { return {dir_ / "art", dir_ / "prefabs"}; }
};

// A frame of 8 x 4 pixels on a sheet of 16 x 4, so a sprite that wrongly takes the whole sheet
// comes out twice as wide.
constexpr const char* kAtlas = R"({"frames": {"Stage/scene7/bg": {"x": 0, "y": 0, "w": 8, "h": 4, "pivotX": 0.5, "pivotY": 0.5}},
  "meta": {"image": "set.png", "w": 16, "h": 4, "pixelsPerUnit": 100}})";
// The sprite reference has two parts: before the "#" the sheet's asset name in the bundle, after
// it the frame's name in that sheet. Renaming either in the atlas or the list breaks the link.
constexpr const char* kPrefab = R"({"name": "scene7_rival", "children": [{"name": "bg", "components": [
  {"type": "SpriteRenderer", "sprite": "Stage/scene7/set#Stage/scene7/bg", "layer": 8}]}]})";

// Follows one list all the way: write the sources, pack, load the bundle through the engine,
// instantiate the prefab, and unpack again.
TEST_F(BundleListTest, PacksEveryKindTheEngineThenLoads) {
  WritePng("art/Stage/scene7/set.png", 16, 4);
  Write("art/Stage/scene7/set.json", kAtlas);
  Write("art/rival.controller", R"({"name": "rival_sprite", "layers": []})");
  Write("prefabs/scene7_rival.json", kPrefab);
  Write("prefabs/scene7_rival.controller", "not the one: the art folder comes first");
  // The sheet entry has no source, because its name also locates the .png and .json in the source
  // folders. The kind is taken from the entry and not from the file's extension: "notes" packs a
  // .controller file as text.
  Write("list.json", R"([{"path": "VantuS/Vantu2/V1.0.8/scene7_rival", "entries": [
      {"name": "scene7_rival", "kind": "prefab", "source": "scene7_rival.json"},
      {"name": "Stage/scene7/set", "kind": "spritesheet"},
      {"name": "rival_sprite", "kind": "controller", "source": "rival.controller"},
      {"name": "notes", "kind": "text", "source": "scene7_rival.controller"}]}])");

  const auto packed = PackBundleList(dir_ / "list.json", From(), dir_ / "content");
  ASSERT_TRUE(packed) << packed.error().Message();
  const auto bundle = engine::AssetBundle::LoadFromFile(dir_ / "content/VantuS/Vantu2/V1.0.8/scene7_rival");
  ASSERT_TRUE(bundle);
  // The names come back sorted by byte value, not in list order, so the capital S of "Stage" goes
  // before the lower-case names.
  EXPECT_EQ(bundle->GetAllAssetNames(),
            (std::vector<std::string>{"Stage/scene7/set", "notes", "rival_sprite", "scene7_rival"}));
  EXPECT_EQ(bundle->KindOf("rival_sprite"), engine::AssetKind::Controller);
  EXPECT_EQ(bundle->LoadText("rival_sprite"), R"({"name": "rival_sprite", "layers": []})");
  EXPECT_EQ(bundle->LoadText("notes"), "not the one: the art folder comes first");

  const auto prefab = bundle->LoadAsset<engine::Prefab>("scene7_rival");
  ASSERT_TRUE(prefab);
  engine::GameObject* stage = prefab->Instantiate();
  ASSERT_NE(stage, nullptr);
  const auto* bg = stage->transform()->Find("bg")->gameObject()->GetComponent<engine::SpriteRenderer>();
  ASSERT_TRUE(bg && bg->sprite);
  // At 100 pixels per unit, 8 pixels make 0.08; the full sheet would give 0.16.
  EXPECT_FLOAT_EQ(bg->drawnSize().x, 0.08f);  // the frame's 8 x 4 pixels, not the sheet's
  EXPECT_FLOAT_EQ(bg->drawnSize().y, 0.04f);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(lines_.empty()) << lines_.front();

  // The sheet unpacks as it lay in the source folder.
  ASSERT_EQ(UnpackBundle(dir_ / "content/VantuS/Vantu2/V1.0.8/scene7_rival", dir_ / "unpacked"), "");
  // Compares the text itself and not parsed JSON, so even the line break and spacing in the atlas
  // must survive.
  EXPECT_EQ(ReadFile(dir_ / "unpacked/Stage/scene7/set.json"), kAtlas);
}

// Each case has one thing wrong, and the error must name that thing; checking only for failure
// would let a list be refused for some other reason.
TEST_F(BundleListTest, RefusesAListNamingWhatIsNotThere) {
  // Half a sheet counts as no sheet: the PNG alone leads to the "none of the source folders" case.
  WritePng("art/Stage/scene7/set.png", 16, 4);  // without its .json
  Write("prefabs/broken.json", "{");
  Write("prefabs/stage.json", kPrefab);
  // The list to pack, and a piece of the message it must produce. Only a piece is matched, so the
  // rest of the wording can change freely.
  const struct {
    const char* list;
    const char* says;
  } cases[] = {
      {R"({"path": "a"})", "JSON array"},
      {R"([{"path": "../a", "entries": [{"name": "s", "kind": "prefab", "source": "stage.json"}]}])", "without \"..\""},
      {R"([{"path": "a", "entries": []}])", "no \"entries\""},
      {R"([{"path": "a", "entries": [{"name": "s", "kind": "picture", "source": "stage.json"}]}])", "unknown kind"},
      {R"([{"path": "a", "entries": [{"name": "s", "kind": "prefab"}]}])", "no \"source\""},
      {R"([{"path": "a", "entries": [{"name": "s", "kind": "prefab", "source": "../stage.json"}]}])", "plain relative"},
      {R"([{"path": "a", "entries": [{"name": "Stage/scene7/set", "kind": "spritesheet"}]}])", "none of the source folders"},
      {R"([{"path": "a", "entries": [{"name": "s", "kind": "prefab", "source": "broken.json"}]}])", "not JSON"},
      {R"([{"path": "a", "entries": [{"name": "s", "kind": "prefab", "source": "stage.json"},
                                      {"name": "s", "kind": "text", "source": "stage.json"}]}])", "used twice"},
  };
  for (const auto& c : cases) {
    // Each round overwrites the same list file, while the source files written above stay in place
    // for all cases.
    Write("list.json", c.list);
    const auto packed = PackBundleList(dir_ / "list.json", From(), dir_ / "content");
    // Has to stop here on an unexpected success, since the error is read next.
    ASSERT_FALSE(packed) << c.list;
    EXPECT_NE(packed.error().Message().find(c.says), std::string::npos) << packed.error().Message();
    // A refused list must leave no bundle behind, even when it starts well: in the last case the
    // first entry is valid and only the second repeats its name.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "content/a")) << c.list;
  }
}

}  // namespace
}  // namespace tools
