/*
 * Points the url_opener setting at small shell scripts that write down how they were started, then
 * checks which addresses UrlOpener lets through and that they arrive unchanged. The PlatformTool
 * tests go the same way, from a package id through the store_url setting to the recorded argument.
 * The opener runs as a process of its own, so its output file and its end are polled for. Settings
 * are global, so each test resets them or makes a Recorder, which does.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Settings.h"
#include "game/services/PlatformTool.h"
#include "game/services/UrlOpener.h"
#include "tests/game/services/LogCapture.h"
#include "tests/support/TempDir.h"

namespace game::test {
namespace {

// A stand-in opener that writes the arguments it was started with, NUL-separated, to a file.
struct Recorder {
  // Declared first because the two paths below are built from it.
  TempDir dir;
  std::filesystem::path script = dir.path() / "recorder";
  std::filesystem::path out = dir.path() / "args";

  Recorder() {
    // The arguments go to a .part file that is then renamed, so a reader that sees the final name
    // finds the whole list. The quoted $@ keeps each argument in one piece, and NUL can separate
    // them because no argument can contain it.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" << out.string() << ".part' && mv '"
                          << out.string() << ".part' '" << out.string() << "'\n";
    chmod(script.c_str(), 0755);
    // This drops every earlier setting, so a test has to apply its own, such as store_url, after
    // it makes the Recorder.
    engine::Settings::Reset();
    EXPECT_TRUE(engine::Settings::Apply("url_opener=" + script.string()));
  }

  // The arguments, once the recorder has written them (an empty list if it never does).
  std::vector<std::string> Arguments() const {
    // Waits up to 1000 times 10 ms, about 10 seconds. If the file never comes, the stream fails to
    // open and the loop below adds nothing.
    for (int tries = 0; tries < 1000 && !std::filesystem::exists(out); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(out, std::ios::binary);
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(in, arg, '\0')) args.push_back(arg);
    return args;
  }
};

// A finished opener is collected: its process entry goes away rather than staying a zombie.
bool Reaped(pid_t pid) {
  // Relies on the Linux /proc folder, where a process keeps its entry until its parent has waited
  // for it. The wait lasts at most about 10 seconds.
  const std::filesystem::path entry = "/proc/" + std::to_string(pid);
  for (int tries = 0; tries < 1000 && std::filesystem::exists(entry); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return !std::filesystem::exists(entry);
}

TEST(UrlOpener, StartsTheOpenerWithTheAddressAsItsOneArgument) {
  // The middle addresses hold separators, substitutions, quotes and a star that a shell would act
  // on. They must arrive as one unchanged argument, and a file named pwned would betray that a
  // shell had run part of them. The last one shows that the scheme may be in capitals and is
  // passed on as written.
  for (const char* url : {"https://example.org/page?id=1&x=2", "http://example.org/a;touch${IFS}pwned;b",
                          "https://example.org/$(touch pwned)/`id` 'q' \"d\" *", "HTTP://EXAMPLE.ORG/"}) {
    SCOPED_TRACE(url);
    Recorder recorder;
    const auto opened = UrlOpener::Open(url);
    ASSERT_TRUE(opened) << opened.error().Message();
    EXPECT_EQ(recorder.Arguments(), std::vector<std::string>{url});
    EXPECT_TRUE(Reaped(opened.value()));
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_FALSE(std::filesystem::exists(recorder.dir.path() / "pwned"));
  }
}

// Headless runs print their results record on standard output: an opener must never write there.
TEST(UrlOpener, TheOpenersStandardOutputIsNotTheGames) {
  TempDir dir;
  const std::filesystem::path script = dir.path() / "where", out = dir.path() / "stdout";
  // The link is read into a variable first, because the echo has its own output redirected. Inside
  // the substitution $$ is still the id of the script's shell, so the link shows where that
  // shell's output goes and not the pipe of the substitution.
  std::ofstream(script) << "#!/bin/sh\nwhere=$(readlink /proc/$$/fd/1)\necho \"$where\" > '" << out.string() << ".part' && mv '"
                        << out.string() << ".part' '" << out.string() << "'\n";
  chmod(script.c_str(), 0755);
  engine::Settings::Reset();
  ASSERT_TRUE(engine::Settings::Apply("url_opener=" + script.string()));
  const auto opened = UrlOpener::Open("https://example.org/");
  ASSERT_TRUE(opened) << opened.error().Message();
  for (int tries = 0; tries < 1000 && !std::filesystem::exists(out); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::string target;
  std::getline(std::ifstream(out), target);
  EXPECT_EQ(target, "/dev/null");
  EXPECT_TRUE(Reaped(opened.value()));
  // The script goes away with dir, so the setting that names it must not outlive this test.
  engine::Settings::Reset();
}

TEST(UrlOpener, RefusesWhatIsNotAWebAddressOrCannotStart) {
  // Besides other schemes this covers an empty text, a scheme with no host, a leading space and a
  // leading dash, which an opener could take for an option.
  for (const char* url : {"file:///etc/passwd", "market://details?id=x", "javascript:alert(1)", "ftp://example.org/",
                          "", "http://", " https://example.org/", "-https://example.org/"}) {
    SCOPED_TRACE(url);
    Recorder recorder;
    const auto opened = UrlOpener::Open(url);
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.error().Message().find("refused"), std::string::npos);
  }
  Recorder recorder;
  // Here the address is fine and the start fails: first the named program does not exist, then no
  // program is named.
  ASSERT_TRUE(engine::Settings::Apply("url_opener=" + (recorder.dir.path() / "no-such-opener").string()));
  EXPECT_FALSE(UrlOpener::Open("https://example.org/"));
  ASSERT_TRUE(engine::Settings::Apply("url_opener="));
  EXPECT_FALSE(UrlOpener::Open("https://example.org/"));
}

TEST(PlatformTool, StoreLinksFillThePackageIntoTheSetting) {
  struct Case {
    const char* storeUrl;
    const char* expected;
  };
  // Each {package} is replaced and nothing else is added. Without the placeholder the id is
  // appended, followed by the referrer.
  const Case cases[] = {
      {"https://store.example/app/{package}?from=vantu", "https://store.example/app/rozav.ivud.vantu?from=vantu"},
      {"https://store.example/{package}/{package}", "https://store.example/rozav.ivud.vantu/rozav.ivud.vantu"},
      // An older settings file names the address the id is appended to.
      {"https://store.example/app?id=", "https://store.example/app?id=rozav.ivud.vantu&referrer=refer_from_vantu2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storeUrl);
    Recorder recorder;
    ASSERT_TRUE(engine::Settings::Apply(std::string("store_url=") + c.storeUrl));
    PlatformTool::RateForUs();
    EXPECT_EQ(recorder.Arguments(), std::vector<std::string>{c.expected});
  }
  // With the settings reset the link is built from the default store address, which has no
  // placeholder either.
  engine::Settings::Reset();
  EXPECT_EQ(PlatformTool::StoreLink("rozav.ivud.blockfall"),
            "http://127.0.0.1:8642/store/details?id=rozav.ivud.blockfall&referrer=refer_from_vantu2");
}

// An id needs at least two parts joined by single dots. Each part starts with a lower-case letter
// and goes on with lower-case letters, digits or underscores, and the whole text must match, so
// even a trailing line break is refused.
TEST(PlatformTool, OnlyPackageIdsReachTheStore) {
  for (const char* id : {"rozav.ivud.vantu", "a.b", "com.example_2.game9"}) EXPECT_TRUE(PlatformTool::IsPackageId(id)) << id;
  for (const char* id : {"", "vantu", ".a.b", "a.b.", "a..b", "A.b", "a.9b", "a._b", "a.b-c", "a.b/../c",
                         "com.example.game&referrer=x#y z", "a.b\n"}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(PlatformTool::IsPackageId(id));
    Recorder recorder;
    LogCapture log;
    PlatformTool::Application_link(id, "com.android.vending");
    EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "no package id"));
    // The .part file is looked for too, as it would show an opener that was started but had not
    // finished.
    EXPECT_FALSE(std::filesystem::exists(recorder.script.parent_path() / "args.part"));
    EXPECT_FALSE(std::filesystem::exists(recorder.out));
  }
}

TEST(PlatformTool, InstalledAppsComeFromTheSettingAndSystemAppsDoNotCount) {
  engine::Settings::Reset();
  EXPECT_FALSE(PlatformTool::InstalledApk("rozav.ivud.vantu"));
  ASSERT_TRUE(engine::Settings::Apply("installed_apps=rozav.ivud.blockfall,system:rozav.ivud.clock"));
  EXPECT_TRUE(PlatformTool::InstalledApk("rozav.ivud.blockfall"));
  // An entry marked system: counts as not installed, whether it is asked for by its plain id or
  // with the mark.
  EXPECT_FALSE(PlatformTool::InstalledApk("rozav.ivud.clock"));
  EXPECT_FALSE(PlatformTool::InstalledApk("system:rozav.ivud.clock"));
  EXPECT_FALSE(PlatformTool::InstalledApk("rozav.ivud.vantu"));
}

}  // namespace
}  // namespace game::test
