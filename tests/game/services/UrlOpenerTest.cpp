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
#include "tests/support/TempDir.h"

namespace game::test {
namespace {

// A stand-in opener that writes the arguments it was started with, NUL-separated, to a file.
struct Recorder {
  TempDir dir;
  std::filesystem::path script = dir.path() / "recorder";
  std::filesystem::path out = dir.path() / "args";

  Recorder() {
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" << out.string() << ".part' && mv '"
                          << out.string() << ".part' '" << out.string() << "'\n";
    chmod(script.c_str(), 0755);
    engine::Settings::Reset();
    EXPECT_TRUE(engine::Settings::Apply("url_opener=" + script.string()));
  }

  // The arguments, once the recorder has written them (an empty list if it never does).
  std::vector<std::string> Arguments() const {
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
  const std::filesystem::path entry = "/proc/" + std::to_string(pid);
  for (int tries = 0; tries < 1000 && std::filesystem::exists(entry); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return !std::filesystem::exists(entry);
}

TEST(UrlOpener, StartsTheOpenerWithTheAddressAsItsOneArgument) {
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
  engine::Settings::Reset();
}

TEST(UrlOpener, RefusesWhatIsNotAWebAddressOrCannotStart) {
  for (const char* url : {"file:///etc/passwd", "market://details?id=x", "javascript:alert(1)", "ftp://example.org/",
                          "", "http://", " https://example.org/", "-https://example.org/"}) {
    SCOPED_TRACE(url);
    Recorder recorder;
    const auto opened = UrlOpener::Open(url);
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.error().Message().find("refused"), std::string::npos);
  }
  Recorder recorder;
  ASSERT_TRUE(engine::Settings::Apply("url_opener=" + (recorder.dir.path() / "no-such-opener").string()));
  EXPECT_FALSE(UrlOpener::Open("https://example.org/"));
  ASSERT_TRUE(engine::Settings::Apply("url_opener="));
  EXPECT_FALSE(UrlOpener::Open("https://example.org/"));
}

TEST(PlatformTool, StorePagesOpenThroughTheOpener) {
  {
    Recorder recorder;
    ASSERT_TRUE(engine::Settings::Apply("store_url=https://store.example/app?id="));
    PlatformTool::RateForUs();
    EXPECT_EQ(recorder.Arguments(),
              std::vector<std::string>{"https://store.example/app?id=rozav.ivud.vantu&referrer=refer_from_vantu2"});
  }
  {
    // A package id from the promotion list cannot add parameters or a fragment to the address.
    Recorder recorder;
    ASSERT_TRUE(engine::Settings::Apply("store_url=https://store.example/app?id="));
    PlatformTool::Application_link("com.example.game&referrer=x#y z", "store.app");
    EXPECT_EQ(recorder.Arguments(),
              std::vector<std::string>{
                  "https://store.example/app?id=com.example.game%26referrer%3Dx%23y%20z&referrer=refer_from_vantu2"});
  }
  EXPECT_FALSE(PlatformTool::InstalledApk("rozav.ivud.vantu"));
}

}  // namespace
}  // namespace game::test
