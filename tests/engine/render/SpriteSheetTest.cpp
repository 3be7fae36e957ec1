/*
 * Tests the path from a picture and its JSON atlas on disk to named sprites. The fixture gives the
 * resource system a temporary root, and WriteSheet puts a matching pair of files there for
 * SpriteSheet::Load, SpriteCache and TexturePrefetch to find by resource path, without an
 * extension. The atlas checks that need no files go through FromAtlas with a texture made in
 * memory.
 */
#include <SDL_image.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/platform/Resources.h"
#include "engine/render/SpriteCache.h"
#include "engine/render/SpriteSheet.h"
#include "engine/render/TexturePrefetch.h"
#include "tests/engine/render/RenderFixture.h"

using engine::SpriteSheet;
using rendertest::SolidTexture;

namespace {

// Only the first frame sets a pivot and only the second a border, so each also shows the other's
// default or parsing. In the border list the second number is the bottom and the fourth the top.
constexpr const char* kAtlas = R"({"frames": {
  "left_note": {"x": 0, "y": 0, "w": 32, "h": 16, "pivotX": 0.5, "pivotY": 0.25},
  "panel": {"x": 32, "y": 0, "w": 32, "h": 32, "border": [4, 5, 6, 7]}
}})";

class SpriteSheetTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's files.
    dir_ = std::filesystem::temp_directory_path() / ("vantu-render-sheet-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "Game" / "Atlas");
    engine::Resources::SetRoot(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  /// Writes "<resource path>.png" (64 x 32) and "<resource path>.json" under the resource root.
  void WriteSheet(const std::string& path, const std::string& atlas) {
    auto texture = SolidTexture(64, 32, rendertest::kRed);
    ASSERT_EQ(IMG_SavePNG(texture->surface(), (dir_ / (path + ".png")).c_str()), 0);
    // The temporary stream closes at the end of this statement, so the atlas is fully written
    // before a test loads it.
    std::ofstream(dir_ / (path + ".json")) << atlas;
  }

  std::filesystem::path dir_;
};

TEST_F(SpriteSheetTest, FramesTakeTheSheetsPixelsPerUnit) {
  // A sheet drawn ten times finer (a character the stage scales up by ten) ends up the usual size.
  WriteSheet("Game/Atlas/fine", R"({"frames": {"a": {"x": 0, "y": 0, "w": 32, "h": 16}},
                                    "meta": {"image": "fine.png", "w": 64, "h": 32, "pixelsPerUnit": 1000}})");
  auto sheet = SpriteSheet::Load("Game/Atlas/fine");
  ASSERT_NE(sheet, nullptr);
  // 32 pixels / 1000 per unit = 0.032 units. Without the meta entry the same width gives 0.32, at
  // 100 per unit, as the next test checks.
  EXPECT_FLOAT_EQ(sheet->Find("a")->worldSize().x, 0.032f);
  WriteSheet("Game/Atlas/zero", R"({"frames": {"a": {"x": 0, "y": 0, "w": 32, "h": 16}}, "meta": {"pixelsPerUnit": 0}})");
  // A scale of 0 has no usable world size, so the whole sheet is refused.
  EXPECT_EQ(SpriteSheet::Load("Game/Atlas/zero"), nullptr);
}

TEST_F(SpriteSheetTest, FramesAreFoundByNameWithTheirRectPivotAndBorder) {
  WriteSheet("Game/Atlas/notes", kAtlas);
  auto sheet = SpriteSheet::Load("Game/Atlas/notes");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->sprites().size(), 2u);
  auto note = sheet->Find("left_note");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->rect.x, 0);
  EXPECT_EQ(note->rect.w, 32);
  EXPECT_EQ(note->rect.h, 16);
  EXPECT_FLOAT_EQ(note->pivot.y, 0.25f);
  EXPECT_FLOAT_EQ(note->worldSize().x, 0.32f);
  // Frames share the sheet's texture and differ in their rect.
  EXPECT_EQ(note->texture, sheet->texture());
  auto panel = sheet->Find("panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_FLOAT_EQ(panel->pivot.x, 0.5f);  // default pivot: the centre
  EXPECT_EQ(panel->border.bottom, 5);
  EXPECT_EQ(panel->border.top, 7);
  EXPECT_EQ(sheet->Find("missing"), nullptr);

  // The cache hands out the same sheet and its frames by "sheet#frame".
  EXPECT_EQ(engine::SpriteCache::GetSheet("Game/Atlas/notes"), engine::SpriteCache::GetSheet("Game/Atlas/notes"));
  EXPECT_EQ(engine::SpriteCache::GetSprite("Game/Atlas/notes#panel")->rect.x, 32);
  // Without "#frame" the path gives the whole 64-pixel picture, named after the last part of the
  // path.
  auto whole = engine::SpriteCache::GetSprite("Game/Atlas/notes");
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->rect.w, 64);
  EXPECT_EQ(whole->name, "notes");
}

TEST_F(SpriteSheetTest, BrokenAtlasesAreRefused) {
  // One bad frame refuses the whole atlas. The picture is 64 x 32, so a width of 65 from x = 0 is
  // one pixel too far; a negative origin, an empty size and a number written as a string are
  // refused too.
  const std::string broken[] = {
      "{not json",
      R"({"sprites": {}})",
      R"({"frames": {"a": {"x": 0, "y": 0, "w": 65, "h": 8}}})",  // wider than the picture
      R"({"frames": {"a": {"x": -1, "y": 0, "w": 8, "h": 8}}})",
      R"({"frames": {"a": {"x": 0, "y": 0, "w": 0, "h": 8}}})",
      R"({"frames": {"a": {"x": "0", "y": 0, "w": 8, "h": 8}}})",
  };
  auto texture = SolidTexture(64, 32, rendertest::kRed);
  for (const std::string& atlas : broken) {
    SCOPED_TRACE(atlas);
    EXPECT_EQ(SpriteSheet::FromAtlas(texture, atlas, "broken"), nullptr);
  }
  EXPECT_EQ(SpriteSheet::Load("Game/Atlas/none"), nullptr);
  EXPECT_EQ(engine::SpriteCache::GetSprite("Game/Atlas/none"), nullptr);
}

// A sheet decoded ahead is what the sheet's load gets, pixel for pixel, without a second decode.
TEST_F(SpriteSheetTest, ASheetDecodedAheadIsTakenByItsLoad) {
  WriteSheet("Game/Atlas/ahead", kAtlas);
  // Loaded before any prefetch starts, so it is an independent decode to compare with.
  const auto direct = engine::Texture::Load("Game/Atlas/ahead");
  ASSERT_NE(direct, nullptr);
  ASSERT_TRUE(engine::TexturePrefetch::Start("Game/Atlas/ahead"));
  EXPECT_TRUE(engine::TexturePrefetch::Start("Game/Atlas/ahead")) << "a second start keeps the first";
  EXPECT_FALSE(engine::TexturePrefetch::Start("Game/Atlas/none"));
  auto sheet = SpriteSheet::Load("Game/Atlas/ahead");
  ASSERT_NE(sheet, nullptr);
  // The load removes the entry it uses, and with nothing left pending AllReady holds.
  EXPECT_FALSE(engine::TexturePrefetch::Has("Game/Atlas/ahead")) << "taken";
  EXPECT_TRUE(engine::TexturePrefetch::AllReady());
  const SDL_Surface* a = sheet->texture()->surface();
  const SDL_Surface* b = direct->surface();
  ASSERT_EQ(a->w * a->h, b->w * b->h);
  EXPECT_EQ(a->format->format, b->format->format);
  EXPECT_EQ(std::memcmp(a->pixels, b->pixels, static_cast<std::size_t>(a->pitch * a->h)), 0);

  // Dropped before any load, the load decodes on its own.
  ASSERT_TRUE(engine::TexturePrefetch::Start("Game/Atlas/ahead"));
  // Dropping must not leave the path unusable: the next load has to succeed without the prefetched
  // picture.
  engine::TexturePrefetch::DropAll();
  EXPECT_FALSE(engine::TexturePrefetch::Has("Game/Atlas/ahead"));
  EXPECT_NE(engine::Texture::Load("Game/Atlas/ahead"), nullptr);
}

}  // namespace
