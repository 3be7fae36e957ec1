// The content-server tree built from a small fixture of the build's outputs: its layout, its song
// list and version file, what a second build leaves alone, and what it refuses.
#include "tools/content/ContentTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/TempDir.h"
#include "tools/common/Files.h"
#include "engine/platform/Md5.h"

namespace {

namespace fs = std::filesystem;
using namespace tools::content;
using Json = nlohmann::ordered_json;

// Builds a small set of sources in one temporary folder and the server tree from it in another.
// ContentTreeItems reads the catalogue, the skin list, the pages and the bundles, and answers with
// the files the tree needs or an error; BuildContentTree then brings the output folder in line
// with them and reports each file as written, unchanged or removed. The fixture's Build runs the
// two in that order. One test looks at the finished tree, one builds three times on the same
// output, and one spoils the sources before the first step.
Json Song(const char* id, const char* scene, const char* player2, const char* song, const char* lists) {
  return {{"id", id},         {"scene", scene},  {"player2", player2}, {"player1", "hero"}, {"song", song},
          {"isHot", 1},       {"isNew", 0},      {"heroSkin", 0},      {"mateSkin", 0},     {"tag", "t"},
          {"unlockType", ""}, {"unlockNum", 0},  {"lists", lists}};
}

class ContentTreeTest : public testing::Test {
 protected:
  // Also called by hand between the cases of the last test, so it rewrites each file that a case
  // may have removed or changed.
  void SetUp() override {
    const fs::path& root = sources_.path();
    // Two downloadable songs share one stage (the game reads the opponent lower-cased); the
    // built-in song has no bundles.
    catalogue_ = Json::array({Song("1001", "scene1", "mate", "tutorial", "both"),
                              Song("1012", "scene7", "rival", "streetlight", "both"),
                              Song("1020", "scene7", "Rival", "smokescreen", "server")});
    WriteJson(root / "catalogue.json", catalogue_);
    WriteJson(root / "skins.json", Json::array({{{"path", "VantuS/Vantu1/V1.1.7/Skin/hero/herosamurai_assets"}},
                                                {{"path", "VantuS/Vantu1/V1.1.7/Skin/mate/pixel"}}}));
    for (const char* bundle : {"VantuS/Vantu2/V1.0.8/scene7_rival", "VantuS/Vantu2/V1.0.8/scene7_streetlight_music",
                               "VantuS/Vantu2/V1.0.8/scene7_smokescreen_music",
                               "VantuS/Vantu1/V1.1.7/Skin/hero/herosamurai_assets", "VantuS/Vantu1/V1.1.7/Skin/mate/pixel"})
      Write(root / "content" / bundle, std::string("bundle ") + bundle);
    for (const char* page : {"probe.txt", "index.html", "privacy.html"}) Write(root / "pages" / page, page);
    sources_paths_ = {root / "catalogue.json", root / "skins.json", root / "pages", root / "content", {}};
  }

  static void Write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  static void WriteJson(const fs::path& file, const Json& json) { Write(file, json.dump(1)); }

  // Runs both steps and fails the test when either does, returning an empty report then. changes,
  // when given, receives what happened to each path.
  ContentTreeReport Build(std::map<std::string, ItemChange>* changes = nullptr) {
    const auto items = ContentTreeItems(sources_paths_);
    EXPECT_TRUE(items.ok()) << (items.ok() ? "" : items.error().Message());
    // EXPECT_TRUE above does not leave the function, so a failure has to return here before the
    // items are used.
    if (!items.ok()) return {};
    const auto report = BuildContentTree(items.value(), out_.path(), [&](std::string_view path, ItemChange change, std::uintmax_t) {
      if (changes) (*changes)[std::string(path)] = change;
    });
    EXPECT_TRUE(report.ok()) << (report.ok() ? "" : report.error().Message());
    return report.ok() ? report.value() : ContentTreeReport{};
  }

  std::set<std::string> TreeFiles() const {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(out_.path()))
      if (entry.is_regular_file()) files.insert(entry.path().lexically_relative(out_.path()).generic_string());
    return files;
  }

  TempDir sources_, out_;
  ContentSources sources_paths_;
  Json catalogue_;
};

TEST_F(ContentTreeTest, LaysTheTreeOutAsTheUrlPaths) {
  const ContentTreeReport report = Build();
  // Ten files: scene7_rival appears once although songs 1012 and 1020 both use it, and the
  // built-in song 1001 adds no bundle.
  const std::set<std::string> expected = {
      "VantuS/Vantu2/SongListVersion_new/SongList.json", "VantuS/Vantu2/SongListVersion_new/Version.json",
      "VantuS/Vantu2/V1.0.8/scene7_rival",                "VantuS/Vantu2/V1.0.8/scene7_streetlight_music",
      "VantuS/Vantu2/V1.0.8/scene7_smokescreen_music",    "VantuS/Vantu1/V1.1.7/Skin/hero/herosamurai_assets",
      "VantuS/Vantu1/V1.1.7/Skin/mate/pixel",             "probe.txt",
      "index.html",                                       "privacy.html"};
  EXPECT_EQ(TreeFiles(), expected);
  EXPECT_EQ(report.written, static_cast<int>(expected.size()));
  EXPECT_EQ(*tools::ReadFile(out_.path() / "VantuS/Vantu2/V1.0.8/scene7_rival"), "bundle VantuS/Vantu2/V1.0.8/scene7_rival");

  // The list holds every catalogue song, in catalogue order, with the twelve keys and nothing else.
  const std::string list = *tools::ReadFile(out_.path() / kSongListPath);
  const Json songs = Json::parse(list);
  ASSERT_EQ(songs.size(), 3u);
  for (std::size_t i = 0; i < songs.size(); ++i) {
    EXPECT_EQ(songs[i]["id"], catalogue_[i]["id"]);
    // The catalogue entries have thirteen keys, and lists is the one dropped.
    EXPECT_EQ(songs[i].size(), 12u);
    EXPECT_FALSE(songs[i].contains("lists"));
  }
  const Json version = Json::parse(*tools::ReadFile(out_.path() / kVersionPath));
  EXPECT_EQ(version["priority"], 2);
  const std::string md5 = version["VersionMd5"];
  // The hash is over the bytes as they lie in the file; parsing and dumping the list again could
  // change them.
  EXPECT_EQ(md5, engine::Md5Hex(list));
  EXPECT_EQ(md5.size(), 32u);
  EXPECT_TRUE(std::all_of(md5.begin(), md5.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }));
}

TEST_F(ContentTreeTest, ASecondBuildCopiesNothingAndALaterOneOnlyWhatChanged) {
  const std::size_t files = Build().written;
  const fs::path stage = out_.path() / "VantuS/Vantu2/V1.0.8/scene7_rival";
  // Taken from the output, so that a second build that rewrote the same bytes would still show by
  // a new time.
  const auto stageTime = fs::last_write_time(stage);

  std::map<std::string, ItemChange> changes;
  const ContentTreeReport again = Build(&changes);
  EXPECT_EQ(again.written, 0);
  EXPECT_EQ(again.removed, 0);
  EXPECT_EQ(static_cast<std::size_t>(again.unchanged), files);
  EXPECT_EQ(changes.size(), files);
  EXPECT_EQ(fs::last_write_time(stage), stageTime);

  // A rebuilt bundle of the same size, the covers the build now makes, a skin dropped from the
  // list and a stray file: only those change, and a file outside the bundle folders stays.
  const fs::path content = sources_paths_.bundles;
  // BUNDLE is as long as bundle, so the size cannot show the change.
  Write(content / "VantuS/Vantu2/V1.0.8/scene7_rival", "BUNDLE VantuS/Vantu2/V1.0.8/scene7_rival");
  // The time is set by hand, five seconds past the copy's, so that the difference does not hang on
  // how fast the test runs.
  fs::last_write_time(content / "VantuS/Vantu2/V1.0.8/scene7_rival", stageTime + std::chrono::seconds(5));
  Write(content / kCoverBundlePath, "covers");
  // The hero skin's bundle stays among the sources; leaving the list is enough to take it out of
  // the tree.
  WriteJson(sources_paths_.skins, Json::array({{{"path", "VantuS/Vantu1/V1.1.7/Skin/mate/pixel"}}}));
  Write(out_.path() / "VantuS/Vantu2/V1.0.8/scene9_old", "old");
  Write(out_.path() / "notes.txt", "mine");

  // Without this, entries of the second build would remain and could stand in for ones the third
  // did not report.
  changes.clear();
  const ContentTreeReport later = Build(&changes);
  // The stage and the covers. The song list and version file are not rewritten, because the
  // catalogue is the same.
  EXPECT_EQ(later.written, 2);
  // The dropped skin and scene9_old; notes.txt lies outside the bundle folders and is not counted.
  EXPECT_EQ(later.removed, 2);
  EXPECT_EQ(changes["VantuS/Vantu2/V1.0.8/scene7_rival"], ItemChange::kWritten);
  EXPECT_EQ(changes[std::string(kCoverBundlePath)], ItemChange::kWritten);
  EXPECT_EQ(changes["VantuS/Vantu1/V1.1.7/Skin/hero/herosamurai_assets"], ItemChange::kRemoved);
  EXPECT_EQ(changes["VantuS/Vantu2/V1.0.8/scene9_old"], ItemChange::kRemoved);
  EXPECT_EQ(*tools::ReadFile(stage), "BUNDLE VantuS/Vantu2/V1.0.8/scene7_rival");
  EXPECT_EQ(*tools::ReadFile(out_.path() / kCoverBundlePath), "covers");
  EXPECT_TRUE(fs::exists(out_.path() / "notes.txt"));
  EXPECT_FALSE(fs::exists(out_.path() / "VantuS/Vantu1/V1.1.7/Skin/hero/herosamurai_assets"));
  for (const std::string& file : TreeFiles()) EXPECT_FALSE(file.ends_with(".temp")) << file;
}

TEST_F(ContentTreeTest, RefusesATreeWhoseSourcesAreIncomplete) {
  struct Case {
    const char* name;
    std::function<void()> spoil;
    const char* message;  // a part of the error
  };
  // The lambdas below hold root by reference, so it has to outlive the loop; SetUp writes to the
  // same folder again, which keeps the path valid.
  const fs::path root = sources_.path();
  // Each message part is the piece that tells which source is at fault. The shared stage is
  // reported for song 1012, the first in the catalogue to need it, though 1020 uses it too.
  const Case cases[] = {
      {"music bundle missing", [&] { fs::remove(root / "content/VantuS/Vantu2/V1.0.8/scene7_smokescreen_music"); },
       "scene7_smokescreen_music, the music bundle of song 1020"},
      {"stage bundle missing", [&] { fs::remove(root / "content/VantuS/Vantu2/V1.0.8/scene7_rival"); },
       "scene7_rival, the stage bundle of song 1012"},
      {"skin missing", [&] { fs::remove(root / "content/VantuS/Vantu1/V1.1.7/Skin/mate/pixel"); }, "Skin/mate/pixel"},
      {"skin not lower-cased",
       [&] { WriteJson(root / "skins.json", Json::array({{{"path", "VantuS/Vantu1/V1.1.7/Skin/hero/HeroSamurai"}}})); },
       "HeroSamurai"},
      {"skin of no kind",
       [&] { WriteJson(root / "skins.json", Json::array({{{"path", "VantuS/Vantu1/V1.1.7/Skin/arrow/one"}}})); },
       "Skin/arrow/one"},
      {"page missing", [&] { fs::remove(root / "pages/privacy.html"); }, "privacy.html"},
      {"entry without a key",
       [&] {
         Json broken = catalogue_;
         // Only song 1012 loses the key, so one incomplete entry is enough to refuse the whole
         // tree.
         broken[1].erase("unlockNum");
         WriteJson(root / "catalogue.json", broken);
       },
       "unlockNum"},
  };
  for (const Case& c : cases) {
    SetUp();  // fresh sources for each case
    c.spoil();
    // The refusal has to come from this first step, before anything is built into the output
    // folder.
    const auto items = ContentTreeItems(sources_paths_);
    ASSERT_FALSE(items.ok()) << c.name;
    EXPECT_NE(items.error().Message().find(c.message), std::string::npos) << c.name << ": " << items.error().Message();
  }
}

}  // namespace
