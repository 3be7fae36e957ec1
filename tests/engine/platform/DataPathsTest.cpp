/*
 * Checks how the data directory is chosen from a given path, XDG and home values, and that
 * initialising creates it and places the preference and settings files inside.
 */
#include "engine/platform/DataPaths.h"

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

namespace engine {
namespace {

TEST(DataPathsTest, ChoosesTheDirectoryByPrecedence) {
  struct Case {
    const char* dataDir;
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // A given directory is used as it stands, while the XDG and home choices get a vantu folder. A
  // relative XDG path is passed over in favour of home, and with no candidate the result is an
  // empty path.
  const Case cases[] = {
      {"/given", "/xdg", "/home/p", "/given"},
      {"", "/xdg", "/home/p", "/xdg/vantu"},
      {"", "relative/xdg", "/home/p", "/home/p/.local/share/vantu"},
      {"", nullptr, "/home/p", "/home/p/.local/share/vantu"},
      {"", nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DataPaths::Choose(c.dataDir, c.xdg, c.home), std::filesystem::path(c.expected)) << c.expected;
  }
}

TEST(DataPathsTest, InitCreatesTheDirectoryAndNamesItsFiles) {
  TempDir dir;
  // Two nested levels make Init create the parent as well as the final directory.
  const auto data = dir.path() / "a" / "b";
  ASSERT_TRUE(DataPaths::Init(data.string()));
  EXPECT_TRUE(std::filesystem::is_directory(data));
  EXPECT_EQ(DataPaths::DataDir(), data);
  EXPECT_EQ(DataPaths::PreferencesFile(), data / "prefs.sqlite3");
  EXPECT_EQ(DataPaths::SettingsFile(), data / "settings.json");
}

}  // namespace
}  // namespace engine
