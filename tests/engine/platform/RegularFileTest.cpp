/*
 * Checks that the file reader accepts only regular files within a size limit, and that Settings
 * and Resources turn its refusals into their own failures. FIFOs are the telling case: a plain
 * blocking open for reading waits for a writer, and none comes here, so a regression would show as
 * a hang.
 */
#include "engine/platform/RegularFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

TEST(RegularFileTest, ReadsRegularFilesAndRefusesEverythingElseAtOnce) {
  TempDir dir;
  std::ofstream(dir.path() / "file.txt") << "twelve bytes";
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.path() / "folder");

  const auto whole = RegularFile::ReadText(dir.path() / "file.txt");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole.value(), "twelve bytes");
  // One byte under the file's size: an oversized file is refused as a whole, not cut to 11 bytes.
  const auto longer = RegularFile::ReadText(dir.path() / "file.txt", 11);
  ASSERT_FALSE(longer);
  EXPECT_EQ(longer.error().Message(), (dir.path() / "file.txt").string() + " is 12 bytes, more than the 11 allowed");
  struct Case {
    const char* name;
    const char* message;
  };
  for (const Case c : {Case{"fifo", " is not a regular file"}, Case{"folder", " is not a regular file"},
                       Case{"absent", ": No such file or directory"}}) {
    SCOPED_TRACE(c.name);
    const auto read = RegularFile::ReadBytes(dir.path() / c.name);
    ASSERT_FALSE(read);
    // Only a failed open puts "cannot open " before the path; the other two messages start with
    // the path itself.
    EXPECT_EQ(read.error().Message(), (dir.path() / c.name).string().insert(0, std::string(c.name) == "absent" ? "cannot open " : "") +
                         c.message);
  }
}

TEST(RegularFileTest, AFifoNamedAsSettingsOrAResourceIsAnErrorNotAWait) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir.path() / "settings.json").c_str(), 0600), 0);
  std::vector<std::string> errors;
  const auto previous = Log::SetSink([&](LogLevel level, std::string_view line) {
    if (level == LogLevel::Error) errors.emplace_back(line);
  });
  EXPECT_FALSE(Settings::Load(dir.path() / "settings.json"));
  // The sink holds a reference to errors, so it is replaced before the checks.
  Log::SetSink(previous);
  EXPECT_EQ(errors, std::vector<std::string>{"Settings: " + (dir.path() / "settings.json").string() +
                                             " is not a regular file; using the defaults"});
  EXPECT_EQ(Settings::GetString("content_base"), "http://127.0.0.1:8642");

  ASSERT_EQ(::mkfifo((dir.path() / "Song.json").c_str(), 0600), 0);
  Resources::SetRoot(dir.path());
  // "Song" reaches the FIFO through the added .json extension, "Song.json" by its exact name.
  EXPECT_EQ(Resources::LoadText("Song"), std::nullopt);
  EXPECT_EQ(Resources::LoadBytes("Song.json"), std::nullopt);
}

}  // namespace
}  // namespace engine
