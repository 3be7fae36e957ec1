/*
 * Checks how settings are layered: built-in defaults, then a JSON file, then key=value overrides,
 * where a bad entry is logged while the valid ones still apply. The fixture gathers error lines in
 * errors_, so tests can require one line per fault, and loops clear it before each case. The sink
 * and the settings are global, so TearDown restores both.
 */
#include "engine/platform/Settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/ContentLimits.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

class SettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = Log::SetSink([this](LogLevel level, std::string_view text) {
      if (level == LogLevel::Error) errors_.emplace_back(text);
    });
  }
  void TearDown() override {
    // The sink captures this fixture, so it must be gone before the fixture is destroyed.
    Log::SetSink(std::move(previous_));
    Settings::Reset();
  }
  // Each call overwrites the same file, and the temporary stream closes at the end of its
  // statement, so Load reads the full text.
  std::filesystem::path Write(const std::string& text) {
    const auto file = dir_.path() / "settings.json";
    std::ofstream(file) << text;
    return file;
  }
  std::vector<std::string> errors_;
  TempDir dir_;

 private:
  Log::Sink previous_;
};

TEST_F(SettingsTest, DefaultsWhenTheFileIsMissing) {
  // A missing file is a normal start and succeeds; a malformed one does not.
  EXPECT_TRUE(Settings::Load(dir_.path() / "settings.json"));
  for (const char* key : {"content_base", "update_server", "asset_server"}) {
    EXPECT_EQ(Settings::GetString(key), "http://127.0.0.1:8642") << key;
  }
  EXPECT_EQ(Settings::GetStringList("connectivity_urls").size(), 4u);
  EXPECT_FALSE(Settings::GetBool("offline"));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(SettingsTest, FileThenOverridesReplaceDefaults) {
  const auto file = Write(R"({"content_base": "http://cdn.example/base//", "offline": true,
                              "connectivity_urls": ["http://a", "http://b"], "privacy_url": 5})");
  // Load returns false for the single mistyped privacy_url, although all other entries take
  // effect.
  EXPECT_FALSE(Settings::Load(file, {"asset_server=http://assets.example/", "offline=false",
                                     "connectivity_urls=http://c, http://d,,http://e", "time_url=http://t/?a=b"}));
  // Both trailing slashes are removed.
  EXPECT_EQ(Settings::GetString("content_base"), "http://cdn.example/base");
  EXPECT_EQ(Settings::GetString("asset_server"), "http://assets.example");
  // Only the first "=" separates key from value, so the one in the query string survives.
  EXPECT_EQ(Settings::GetString("time_url"), "http://t/?a=b");
  EXPECT_FALSE(Settings::GetBool("offline"));
  // The override replaces the file's list as a whole; it is split at commas, spaces are trimmed
  // and the empty item is dropped.
  EXPECT_EQ(Settings::GetStringList("connectivity_urls"), (std::vector<std::string>{"http://c", "http://d", "http://e"}));
  // The mistyped key keeps its default and is reported; the rest of the file still applies.
  EXPECT_EQ(Settings::GetString("privacy_url"), "http://127.0.0.1:8642/privacy.html");
  EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(SettingsTest, MalformedFileIsAnErrorAndKeepsTheDefaults) {
  // A truncated object, valid JSON that is not an object, and an empty file.
  for (const char* text : {"{\"content_base\": \"http://x\",", "[1, 2]", ""}) {
    errors_.clear();
    EXPECT_FALSE(Settings::Load(Write(text))) << text;
    EXPECT_EQ(Settings::GetString("content_base"), "http://127.0.0.1:8642") << text;
    EXPECT_EQ(errors_.size(), 1u) << text;
  }
}

TEST_F(SettingsTest, BadOverridesAreErrors) {
  // In turn: no "=", an empty key, a value that is not a boolean, and an unknown key.
  for (const char* assignment : {"offline", "=x", "offline=yes", "no_such_key=1"}) {
    errors_.clear();
    EXPECT_FALSE(Settings::Apply(assignment)) << assignment;
    EXPECT_EQ(errors_.size(), 1u) << assignment;
  }
  EXPECT_FALSE(Settings::GetBool("offline"));
}

TEST_F(SettingsTest, ContentLimitsAreCountsFromTheDefaultsTheFileAndOverrides) {
  EXPECT_TRUE(Settings::Load(dir_.path() / "settings.json"));
  const ContentLimits defaults;
  const ContentLimits current = ContentLimits::Current();
  EXPECT_EQ(current.prefabMaxDepth, 64u);
  EXPECT_EQ(current.prefabMaxObjects, 50000u);
  EXPECT_EQ(current.zipEntryMaxBytes, 256u << 20);
  EXPECT_EQ(current.zipEntryMaxRatio, 200u);
  // 8192 * 8192 = 67108864, which fits in 32 unsigned bits.
  EXPECT_EQ(current.imageMaxPixels, 8192u * 8192u);
  EXPECT_EQ(current.imageMaxPixels, defaults.imageMaxPixels);

  const auto file = Write(R"({"prefab_max_depth": 128, "zip_entry_max_ratio": 0, "image_max_pixels": -5,
                              "prefab_max_objects": "many"})");
  // False because of the three bad entries in the file; the override is valid and 1048576 is 1 <<
  // 20.
  EXPECT_FALSE(Settings::Load(file, {"zip_entry_max_bytes=1048576"}));
  EXPECT_EQ(ContentLimits::Current().prefabMaxDepth, 128u);
  EXPECT_EQ(ContentLimits::Current().zipEntryMaxBytes, 1u << 20);
  // Zero, negative and text values are the wrong type and keep the defaults.
  EXPECT_EQ(errors_.size(), 3u);
  EXPECT_EQ(ContentLimits::Current().zipEntryMaxRatio, 200u);
  EXPECT_EQ(ContentLimits::Current().imageMaxPixels, defaults.imageMaxPixels);
  EXPECT_EQ(ContentLimits::Current().prefabMaxObjects, 50000u);
  // The whole value must be a positive number: "12x" is refused rather than read as 12.
  for (const char* assignment : {"prefab_max_depth=0", "prefab_max_depth=-1", "prefab_max_depth=12x", "prefab_max_depth="}) {
    errors_.clear();
    EXPECT_FALSE(Settings::Apply(assignment)) << assignment;
    EXPECT_EQ(errors_.size(), 1u) << assignment;
  }
  // The refused overrides leave the file's 128 in place instead of falling back to 64.
  EXPECT_EQ(ContentLimits::Current().prefabMaxDepth, 128u);
}

}  // namespace
}  // namespace engine
