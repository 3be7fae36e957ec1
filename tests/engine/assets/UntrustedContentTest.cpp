// Bundles and prefabs are untrusted input: what a hostile file can make the loader do, and what it
// must not (read outside its bundle, nest without bound, fan out, inflate or decode without bound).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/PrefabFields.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SpriteSheet.h"
#include "engine/render/Texture.h"
#include "tests/engine/assets/BundleFixture.h"
#include "tests/engine/assets/MaliciousBundles.h"

using namespace engine;
using assetstest::Bytes;

namespace {

// Gives each test a resource folder below its own temporary folder, so a file placed directly in
// dir_ lies outside the resources. Limits changed through Settings outlive a test, which is why
// TearDown resets them.
class UntrustedContentTest : public assetstest::BundleTest {
 protected:
  void SetUp() override {
    BundleTest::SetUp();
    Resources::SetRoot(dir_ / "res");
  }
  void TearDown() override {
    Settings::Reset();
    BundleTest::TearDown();
  }

  // Takes the same name that Prefab::Load or a "prefab" entry uses, relative to the resource root
  // and without ".json", and creates the folders on the way.
  void Write(const std::string& path, const std::string& json) {
    const auto file = Resources::Root() / (path + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << json;
  }

  // Looks for a fragment in any captured line, so a test need not spell out parts that vary, such
  // as a compressed size.
  bool LoggedWith(const std::string& word) const {
    for (const auto& l : lines_)
      if (l.find(word) != std::string::npos) return true;
    return false;
  }

  std::string LastLine() const { return lines_.empty() ? "" : lines_.back(); }
};

}  // namespace

// One real, readable picture lies outside the resource folder and is named in four ways: by
// absolute path, by a path relative to the working directory, by climbing out of the resource
// root, and with a "#frame" suffix. Because the file exists and decodes, a null sprite means the
// name was refused and not that loading failed.
TEST_F(UntrustedContentTest, SpritesNamedOutsideTheBundleAndTheResourcesAreRefused) {
  const auto png = Png(4, 4);
  std::ofstream(dir_ / "outside.png", std::ios::binary) << std::string(png.begin(), png.end());
  const std::string absolute = (dir_ / "outside.png").string();
  const std::string climbing = std::filesystem::relative(dir_ / "outside.png", std::filesystem::current_path()).string();
  const std::string viaResources = "../outside";  // the resource root is dir_/res
  // If the temporary folder lay below the working directory, the relative path would hold no ".."
  // and that case would prove nothing.
  ASSERT_NE(climbing.find(".."), std::string::npos);
  for (const std::string& sprite : {absolute, climbing, viaResources, absolute + "#frame"}) {
    SCOPED_TRACE(sprite);
    lines_.clear();
    const auto prefab =
        Prefab::Parse(R"({"name": "p", "components": [{"type": "SpriteRenderer", "sprite": ")" + sprite + "\"}]}", "p");
    ASSERT_NE(prefab, nullptr);
    GameObject* made = prefab->Instantiate();
    ASSERT_NE(made, nullptr);
    const auto* renderer = made->GetComponent<SpriteRenderer>();
    ASSERT_NE(renderer, nullptr);
    // A refused sprite does not fail the instance: the object and its renderer are built, and only
    // the sprite stays null.
    EXPECT_EQ(renderer->sprite, nullptr);
    EXPECT_TRUE(LoggedWith("SpriteRenderer on p: refused the sprite \"" + sprite + "\"")) << LastLine();
  }
  // The lower layers no longer fall back to a file path either.
  EXPECT_EQ(Texture::Load(absolute), nullptr);
  EXPECT_EQ(Texture::Load(climbing), nullptr);
}

TEST_F(UntrustedContentTest, PrefabsNestNoDeeperThanTheLimitAndAreReadWithoutRecursion) {
  // Depth 64 (the root and 63 below it) reads; 65 does not, and 20 000 fails the same way.
  EXPECT_NE(Prefab::Parse(assetstest::NestedPrefab(63), "deep63"), nullptr);
  // NestedPrefab counts the levels below the root, so 64 gives 65 levels, one too many. The 20000
  // case would risk exhausting the stack if reading recursed once per level.
  for (std::size_t depth : {64u, 20000u}) {
    SCOPED_TRACE(depth);
    lines_.clear();
    std::string error;
    EXPECT_EQ(Prefab::Parse(assetstest::NestedPrefab(depth), "deep", {}, &error), nullptr);
    EXPECT_NE(error.find("objects nest more than prefab_max_depth (64) deep"), std::string::npos) << error;
  }
  // Inclusions count: two prefabs of 40 levels, one inside the other, is 80 deep.
  Write("Half", assetstest::NestedPrefab(39));
  std::string outer = assetstest::NestedPrefab(39);
  // The innermost object's text is exactly 16 characters long and is swapped for an entry that
  // includes Half. Each file has 40 levels and passes alone, so only a count carried across the
  // inclusion exceeds 64.
  outer.replace(outer.find(R"({"name": "leaf"})"), 16, R"({"prefab": "Half"})");
  Write("Outer", outer);
  const auto prefab = Prefab::Load("Outer");
  ASSERT_NE(prefab, nullptr);
  const std::size_t live = ObjectSlots::LiveCount();
  EXPECT_EQ(prefab->Instantiate(), nullptr);
  EXPECT_EQ(ObjectSlots::LiveCount(), live);
  EXPECT_TRUE(LoggedWith("Prefab Outer > Half: ")) << LastLine();
  EXPECT_TRUE(LoggedWith(": objects nest more than prefab_max_depth (64) deep")) << LastLine();

  // The limit is a setting.
  ASSERT_TRUE(Settings::Apply("prefab_max_depth=100"));
  // This is the same prefab object that failed above, so the limit is looked up at each
  // Instantiate and not stored when the file is read.
  EXPECT_NE(prefab->Instantiate(), nullptr);
  EXPECT_NE(Prefab::Parse(assetstest::NestedPrefab(90), "deep90"), nullptr);
}

TEST_F(UntrustedContentTest, AnInstanceMakesNoMoreObjectsThanTheLimitCountingInclusions) {
  // Six levels of ten inclusions: 111 111 objects, past the default 50 000.
  for (int i = 0; i < 6; ++i)
    Write("Fan/f" + std::to_string(i),
          i == 5 ? R"({"name": "f5"})"
                 : assetstest::FanOutPrefab("f" + std::to_string(i), "Fan/f" + std::to_string(i + 1), 10));
  // The whole test compares against this one count, so the instance that succeeds further down has
  // to be destroyed before the last comparison.
  const std::size_t live = ObjectSlots::LiveCount();
  EXPECT_EQ(Prefab::Load("Fan/f0")->Instantiate(), nullptr);
  EXPECT_EQ(ObjectSlots::LiveCount(), live);
  EXPECT_TRUE(LoggedWith("the instance makes more than prefab_max_objects (50000) objects")) << LastLine();

  // Exactly at the limit builds; one object more fails the whole instance.
  const auto three = Prefab::Load("Fan/f3");  // 1 + 10 + 100 objects
  ASSERT_TRUE(Settings::Apply("prefab_max_objects=111"));
  GameObject* full = three->Instantiate();
  ASSERT_NE(full, nullptr);
  // Destroyed at once and not at the end of the frame, so the count is back at its starting value
  // before the next attempt.
  Object::DestroyImmediate(full);
  ASSERT_TRUE(Settings::Apply("prefab_max_objects=110"));
  EXPECT_EQ(three->Instantiate(), nullptr);
  EXPECT_EQ(ObjectSlots::LiveCount(), live);
  // A single prefab past the limit is refused as it is read.
  std::string error;
  // The root and its 200 entries make 201 objects, past the 110 still in force. Entries count
  // while the text is read, so "x" need not exist.
  EXPECT_EQ(Prefab::Parse(assetstest::FanOutPrefab("wide", "x", 200), "wide", {}, &error), nullptr);
  EXPECT_NE(error.find("more than prefab_max_objects (110) objects"), std::string::npos) << error;
}

// Each entry is built to meet one limit. "noise" is 3 MiB that hardly shrinks and so breaks only
// the size limit; "zeros" is exactly 2 MiB, at the size limit, and so can fail only on its ratio;
// "liar" holds more than it declares; "small" shows that the bundle still serves a harmless entry.
TEST_F(UntrustedContentTest, BundleEntriesInflateNoFurtherThanTheLimits) {
  std::string noise(3 << 20, '\0');  // hardly compressible: ratio near 1
  std::uint32_t seed = 12345;
  // A fixed seed gives the same bytes on every run. The top byte of each step is used, as the low
  // bits of such a generator repeat after short cycles.
  for (char& c : noise) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
  assetstest::WriteBundle(dir_ / "b",
                          {{"noise", noise}, {"zeros", std::string(2 << 20, '\0')}, {"small", "hello"},
                           {"liar", std::string(1 << 20, 'a')}},
                          {{"noise", "text"}, {"zeros", "text"}, {"small", "text"}, {"liar", "text"}});
  // The bundle must be written before its declared size can be altered, and altered before it is
  // opened.
  assetstest::DeclareSize(dir_ / "b", "liar", 1000);  // says 1000 bytes, holds a MiB
  ASSERT_TRUE(Settings::Apply("zip_entry_max_bytes=2097152"));
  const auto bundle = AssetBundle::LoadFromFile(dir_ / "b");
  ASSERT_NE(bundle, nullptr);
  struct Case {
    const char* entry;
    const char* line;  // empty: it reads
  };
  const Case cases[] = {
      {"small", ""},
      {"noise", "inflates to 3145728 bytes from"},
      {"zeros", ", past zip_entry_max_ratio (200)"},
      {"liar", "inflates past the 1000 bytes it declares"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    lines_.clear();
    const auto text = bundle->LoadText(c.entry);
    // An empty expected line stands for success, so one comparison covers both outcomes.
    EXPECT_EQ(text.has_value(), *c.line == '\0');
    if (*c.line != '\0') {
      EXPECT_TRUE(LoggedWith(c.line)) << LastLine();
    }
  }
  // With both limits raised, the bundle that is already open yields the entry it refused before,
  // so the limits are read at each load and a refusal is not remembered.
  EXPECT_TRUE(Settings::Apply("zip_entry_max_bytes=4194304") && Settings::Apply("zip_entry_max_ratio=100000"));
  EXPECT_EQ(bundle->LoadText("zeros")->size(), 2u << 20);
}

TEST_F(UntrustedContentTest, PicturesAreRefusedFromTheirHeaderPastThePixelLimit) {
  std::string error;
  lines_.clear();
  // 20000 x 20000 is 400 million pixels, about six times the limit.
  EXPECT_EQ(Texture::FromMemory(Bytes(assetstest::PngHeader(20000, 20000)), "huge"), nullptr);
  EXPECT_TRUE(LoggedWith("the PNG is 20000 x 20000 pixels, more than image_max_pixels (67108864)")) << LastLine();
  EXPECT_EQ(Texture::FromMemory(Bytes("GIF89a not a png at all"), "gif"), nullptr);
  EXPECT_TRUE(LoggedWith("Failed to decode texture: gif (not a PNG)")) << LastLine();

  ASSERT_TRUE(Settings::Apply("image_max_pixels=32"));
  // The limit is on the product of the sides and is inclusive: 8 x 4 = 32 passes, while 3 x 11 =
  // 33 is one too many even though neither side is large.
  EXPECT_NE(Texture::FromMemory(Png(8, 4), "at the limit"), nullptr);
  EXPECT_EQ(Texture::FromMemory(Png(3, 11), "past it"), nullptr);
  EXPECT_TRUE(LoggedWith("the PNG is 3 x 11 pixels, more than image_max_pixels (32)")) << LastLine();
}

TEST_F(UntrustedContentTest, MaliciousBundlesFailCleanlyWithTheLimitNamed) {
  const auto png = Png(4, 4);
  std::ofstream(dir_ / "outside.png", std::ios::binary) << std::string(png.begin(), png.end());
  for (const auto& b : assetstest::WriteMaliciousBundles(dir_, dir_ / "outside.png")) {
    SCOPED_TRACE(b.what);
    lines_.clear();
    const std::size_t live = ObjectSlots::LiveCount();
    // Keeps the samples under 128 KiB, so whatever they cost the loader comes from expansion and
    // not from the size of the file.
    EXPECT_LT(std::filesystem::file_size(dir_ / b.file), 128u << 10) << "a small file";
    const auto bundle = AssetBundle::LoadFromFile(dir_ / b.file);
    ASSERT_NE(bundle, nullptr);
    const auto prefab = bundle->LoadAsset<Prefab>(b.prefab);
    // A bundle may fail when its prefab is read, when it is built, or only in a sprite of a
    // finished instance. All three are accepted as long as the expected line is logged.
    GameObject* made = prefab ? prefab->Instantiate() : nullptr;
    EXPECT_TRUE(LoggedWith(b.expected)) << LastLine();
    if (made != nullptr) {
      // What is built of it draws nothing from outside.
      std::vector<SpriteRenderer*> renderers;
      made->GetComponentsInChildren(renderers, true);
      for (const auto* r : renderers) EXPECT_EQ(r->sprite, nullptr);
      // A finished instance has to go before the live count is compared.
      Object::DestroyImmediate(made);
    }
    EXPECT_EQ(ObjectSlots::LiveCount(), live);
    bundle->Unload(true);
  }
}

// Opening a FIFO for reading normally blocks until someone opens it for writing. Nobody does here,
// so a loader that simply opened the path would hang the test instead of failing it.
TEST_F(UntrustedContentTest, AFifoNamedAsABundleOrASpriteIsRefusedAtOnce) {
  std::filesystem::create_directories(dir_ / "res" / "Game");
  ASSERT_EQ(::mkfifo((dir_ / "pipe.bundle").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir_ / "res" / "Game" / "pipe.png").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir_ / "res" / "Game" / "sheet.png").c_str(), 0600), 0);
  // The sheet's description is an ordinary file, so only its picture is a FIFO and the load is not
  // refused merely for a missing JSON file.
  std::ofstream(dir_ / "res" / "Game" / "sheet.json") << R"({"frames": {}})";
  EXPECT_EQ(AssetBundle::LoadFromFile(dir_ / "pipe.bundle"), nullptr);
  EXPECT_EQ(Texture::Load("Game/pipe"), nullptr);
  EXPECT_EQ(Texture::Load((dir_ / "res" / "Game" / "pipe.png").string()), nullptr);
  EXPECT_EQ(SpriteSheet::Load("Game/sheet"), nullptr);
  const auto prefab =
      Prefab::Parse(R"({"name": "p", "components": [{"type": "SpriteRenderer", "sprite": "Game/pipe"}]})", "p");
  ASSERT_NE(prefab, nullptr);
  GameObject* made = prefab->Instantiate();
  ASSERT_NE(made, nullptr);
  const auto* renderer = made->GetComponent<SpriteRenderer>();
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->sprite, nullptr);
}

// Runs through the registry instead of a fixed list, so a newly registered component type is
// covered without changing this test.
TEST_F(UntrustedContentTest, EveryFactoryOnADestroyedObjectBuildsNothing) {
  GameObject* dead = GameObject::Create("dead");
  Object::Destroy(dead);  // dead at once, freed at the end of the frame
  const nlohmann::json none = nlohmann::json::object();
  for (const std::string& type : ComponentRegistry::TypeNames()) {
    SCOPED_TRACE(type);
    PrefabFields fields(none, nullptr, type);
    EXPECT_EQ(ComponentRegistry::Find(type)(*dead, fields), nullptr);
  }
  // A null result alone would not show this: a factory could add its component and still return
  // null.
  EXPECT_EQ(dead->componentCount(), 0);
  // Lets the frame end so that the destroyed object is freed within this test.
  Engine::Step();
}

TEST_F(UntrustedContentTest, ThePackerRefusesToWriteWhatTheLoaderWouldRefuse) {
  struct Case {
    const char* what;
    BundleAsset asset;
    const char* message;
  };
  // The first asset is 1 MiB of blanks, below the 2 MiB size limit set further down, so only its
  // ratio can stop it. The second is 3 MiB and must be reported for its size. The third is 9000 x
  // 9000 = 81 million pixels.
  const Case cases[] = {
      {"past the ratio", {"blank", AssetKind::Text, std::vector<std::uint8_t>(1 << 20, ' '), ""},
       "more than zip_entry_max_ratio (200)"},
      {"past the size", {"noise", AssetKind::Text, std::vector<std::uint8_t>(3 << 20, 7), ""},
       "noise is 3145728 bytes, more than zip_entry_max_bytes (2097152)"},
      {"past the pixels", {"huge", AssetKind::Sprite, Bytes(assetstest::PngHeader(9000, 9000)), ""},
       "huge: the PNG is 9000 x 9000 pixels, more than image_max_pixels (67108864)"},
  };
  ASSERT_TRUE(Settings::Apply("zip_entry_max_bytes=2097152"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round starts with a file already at the target, so the last check shows that a failed
    // pack leaves neither a partial bundle nor the older one.
    std::ofstream(dir_ / "out") << "an older bundle";
    std::string error;
    EXPECT_FALSE(PackAssetBundle(dir_ / "out", std::span(&c.asset, 1), &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out"));
  }
}
