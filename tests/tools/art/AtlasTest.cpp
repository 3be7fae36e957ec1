// The packed sheets: every atlas frame lies inside its sheet, frames never overlap, and a frame's
// pixels are exactly those of the picture it stands for.
#include "tests/tools/art/ArtImages.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <fstream>
#include <vector>

namespace {

using art_test::Height;
using art_test::LoadResourcePng;
using art_test::Width;

// Takes each sheet in turn, loads its JSON and PNG, and checks frame by frame: first the rectangle
// against the sheet, then against the frames before it, last the pixels against the single
// picture.
TEST(Atlas, FramesLieInsideTheirSheetApartAndMatchTheirPictures) {
  for (const char* sheet : {"Game/Atlas/notes", "Game/Atlas/play", "Game/Atlas/hud"}) {
    SCOPED_TRACE(sheet);
    std::ifstream in(art_test::ResourceDir() / (std::string(sheet) + ".json"));
    const auto atlas = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(atlas.is_object() && atlas.contains("frames"));
    const auto image = LoadResourcePng(sheet);
    ASSERT_NE(image, nullptr);
    // Without this an empty atlas would pass, as the loop below would have nothing to check.
    ASSERT_GT(atlas["frames"].size(), 0u);

    struct Rect {
      int x, y, w, h;
    };
    std::vector<Rect> placed;
    for (const auto& [name, f] : atlas["frames"].items()) {
      SCOPED_TRACE(name);
      const Rect r{f["x"].get<int>(), f["y"].get<int>(), f["w"].get<int>(), f["h"].get<int>()};
      EXPECT_GE(r.x, 0);
      EXPECT_GE(r.y, 0);
      EXPECT_LE(r.x + r.w, Width(image));
      EXPECT_LE(r.y + r.h, Height(image));
      EXPECT_GE(f["pivotX"].get<double>(), 0.0);
      EXPECT_LE(f["pivotX"].get<double>(), 1.0);
      for (const Rect& o : placed) {
        // Two rectangles are apart when one ends at or before the other's start on either axis.
        // Touching is allowed: a frame at x 0 with width 8 and one at x 8 pass.
        const bool apart = r.x + r.w <= o.x || o.x + o.w <= r.x || r.y + r.h <= o.y || o.y + o.h <= r.y;
        EXPECT_TRUE(apart);
      }
      placed.push_back(r);

      // A frame's name is also the resource path of its own picture, so the name alone leads to
      // the pixels to compare.
      const auto single = LoadResourcePng(name);
      ASSERT_NE(single, nullptr);
      // The sizes must match before the rows are compared, since the frame's width and height set
      // how much is read from both images.
      ASSERT_EQ(Width(single), r.w);
      ASSERT_EQ(Height(single), r.h);
      const int sheetStride = cairo_image_surface_get_stride(image.get());
      const int singleStride = cairo_image_surface_get_stride(single.get());
      int differingRows = 0;
      for (int y = 0; y < r.h; ++y) {
        // Sheet and picture have different strides, so each row's start is worked out separately.
        // Pixels take four bytes: a frame at x 130 begins 520 bytes into its row.
        const unsigned char* a = cairo_image_surface_get_data(image.get()) + (r.y + y) * sheetStride + 4 * r.x;
        const unsigned char* b = cairo_image_surface_get_data(single.get()) + y * singleStride;
        // Rows are counted and judged once after the loop, which gives one failure per frame
        // instead of one per row.
        differingRows += std::memcmp(a, b, static_cast<std::size_t>(4 * r.w)) != 0 ? 1 : 0;
      }
      EXPECT_EQ(differingRows, 0);
    }
  }
}

// Checks one direction only: each name in a set needs a frame, while a frame that no set uses is
// accepted. Entries of the sets file that are not arrays are passed over.
TEST(Atlas, NoteSheetHoldsEveryImageOfEveryNoteSet) {
  std::ifstream setsIn(art_test::ResourceDir() / "Game/Notes/sets.json");
  std::ifstream atlasIn(art_test::ResourceDir() / "Game/Atlas/notes.json");
  const auto sets = nlohmann::json::parse(setsIn, nullptr, false);
  const auto atlas = nlohmann::json::parse(atlasIn, nullptr, false);
  ASSERT_TRUE(sets.is_object() && atlas.is_object());
  for (const auto& [set, names] : sets.items()) {
    if (!names.is_array()) continue;
    for (const auto& name : names) EXPECT_TRUE(atlas["frames"].contains(name.get<std::string>())) << set << " " << name;
  }
}

}  // namespace
