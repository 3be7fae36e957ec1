/*
 * Checks how resource names are resolved to files below a root folder, with or without an
 * extension. The fixture builds a small tree and sets the root to its empty "inner" folder, so the
 * files written above can be reached only by escaping; the lookup test first moves the root up to
 * the whole tree.
 */
#include "engine/platform/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/core/ResetRegistry.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class ResourcesTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "Songs" / "daybreak");
    Write("Songs/daybreak/daybreak-hard.json", "{\"song\":1}");
    Write("Songs/daybreak/daybreak-hard.txt", "text");
    Write("GameData/SongList", "[]");
    // The explicit length keeps the embedded zero byte, which would otherwise end the string after
    // two characters.
    Write("Sounds/popIn.ogg", std::string("Og\0gS", 5));
    Write("secret.txt", "outside");
    fs::create_directories(root_ / "inner");
    Resources::SetRoot(root_ / "inner");
  }
  void TearDown() override { fs::remove_all(root_); }
  void Write(const std::string& path, const std::string& text) {
    fs::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path, std::ios::binary) << text;
  }

  // The process id keeps test processes that run at the same time out of each other's tree.
  const fs::path root_ = fs::temp_directory_path() / ("vantu-resources-" + std::to_string(::getpid()));
};

TEST_F(ResourcesTest, FindsAPathAsItStandsOrWithTheFirstExtensionThatExists) {
  Resources::SetRoot(root_);
  EXPECT_EQ(Resources::LoadText("Songs/daybreak/daybreak-hard"), "{\"song\":1}") << ".json comes before .txt";
  EXPECT_EQ(Resources::LoadText("Songs/daybreak/daybreak-hard.txt"), "text");
  EXPECT_EQ(Resources::LoadText("GameData/SongList"), "[]");
  EXPECT_EQ(Resources::LoadBytes("Sounds/popIn"), (std::vector<std::uint8_t>{'O', 'g', 0, 'g', 'S'}));
  EXPECT_EQ(Resources::FullPath("Sounds/popIn"), root_ / "Sounds/popIn.ogg");
  EXPECT_FALSE(Resources::Exists("Sounds/popOut"));
  EXPECT_FALSE(Resources::LoadText("Songs/daybreak")) << "a folder is not a resource";
}

TEST_F(ResourcesTest, APathNeverLeavesTheRoot) {
  // Covers steps up with and without an extension, a climb hidden behind a folder name, an
  // absolute path and an empty one.
  for (const char* path : {"../secret", "../secret.txt", "Songs/../../secret", "/etc/hostname", ""})
    EXPECT_FALSE(Resources::LoadText(path)) << path;
}

TEST_F(ResourcesTest, AResetReturnsToTheBuildsResourceFolder) {
  // SetUp pointed the root elsewhere, so the reset has a changed value to undo.
  ResetRegistry::ResetAll();
  EXPECT_EQ(Resources::Root(), fs::path(VANTU_RESOURCE_DIR));
}

}  // namespace
}  // namespace engine
