// The pipeline's own check of its output against the limits the game reads content with.
#include "tools/common/ContentCheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/engine/assets/MaliciousBundles.h"
#include "tests/support/TempDir.h"

namespace {

// Writes small prefab files into a temporary folder and compares the checkers' whole answers,
// where an empty string means that the content passes. Each limit is tried from both sides. The
// prefab test keeps one folder through its phases, so what an earlier phase left wrong has to be
// removed before the next check.
class ContentCheckTest : public testing::Test {
 protected:
  void Write(const std::string& path, const std::string& json) {
    const auto file = dir_.path() / (path + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << json;
  }
  TempDir dir_;
};

TEST_F(ContentCheckTest, PicturesPastThePixelLimitAreRefused) {
  // 8192 x 8192 is exactly 67108864, so the limit itself still passes.
  EXPECT_EQ(tools::CheckImageSize("atlas.png", 8192, 8192), "");
  EXPECT_EQ(tools::CheckImageSize("atlas.png", 8193, 8192),
            "atlas.png would be 8193 x 8192 pixels, more than image_max_pixels (67108864) that the game reads");
}

TEST_F(ContentCheckTest, PrefabsAreMeasuredThroughTheirInclusions) {
  // 64 deep fits; its deepest object replaced by an inclusion of a two-level prefab is 65 deep.
  Write("hud/Leaf", R"({"name": "Leaf", "children": [{"name": "tip"}]})");
  std::string deep = assetstest::NestedPrefab(63);
  Write("Fits", deep);
  // 16 is the length of the replaced text. One level becomes two, which takes the depth from 64 to
  // 65.
  deep.replace(deep.find(R"({"name": "leaf"})"), 16, R"({"prefab": "Prefabs/hud/Leaf"})");
  Write("TooDeep", deep);
  EXPECT_EQ(tools::CheckPrefabs(dir_.path(), "Prefabs"),
            "prefab Prefabs/TooDeep: 65 deep, more than prefab_max_depth (64) that the game builds");

  std::filesystem::remove(dir_.path() / "TooDeep.json");
  // f0 to f3 each include the next file ten times and f4 is a single object: 1 + 10 + 100 + 1000 +
  // 10000 = 11111.
  for (int i = 0; i < 5; ++i)
    Write("Fan/f" + std::to_string(i),
          i == 4 ? R"({"name": "f4"})"
                 : assetstest::FanOutPrefab("f" + std::to_string(i), "Prefabs/Fan/f" + std::to_string(i + 1), 10));
  EXPECT_EQ(tools::CheckPrefabs(dir_.path(), "Prefabs"), "") << "11 111 objects fit";
  // Each of the 10000 f4 now counts 1 + 10 x 2 = 21 objects, so the total is 1111 + 210000 =
  // 211111.
  Write("Fan/f4", assetstest::FanOutPrefab("f4", "Prefabs/hud/Leaf", 10));  // now 211 111
  EXPECT_EQ(tools::CheckPrefabs(dir_.path(), "Prefabs"),
            "prefab Prefabs/Fan/f0: 211111 objects, more than prefab_max_objects (50000) that the game builds");

  std::filesystem::remove_all(dir_.path() / "Fan");
  Write("Loop", R"({"name": "Loop", "children": [{"prefab": "Prefabs/Loop"}]})");
  EXPECT_EQ(tools::CheckPrefabs(dir_.path(), "Prefabs"), "prefab Prefabs/Loop: Prefabs/Loop includes itself");
}

}  // namespace
