#pragma once
// Runs of a song as a player meets them, headless and in-process through the runner: a fresh data
// directory per test, the trace kept in memory, frames stepped one by one so a test can look at
// the run between them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/ResetRegistry.h"
#include "engine/platform/Input.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Resources.h"
#include "game/content/DataManager.h"
#include "game/content/JsonSong.h"
#include "game/content/SaveData.h"
#include "game/runner/Autoplay.h"
#include "game/runner/PlayRunner.h"
#include "tools/common/ResourceOverlay.h"

namespace game::test {

namespace fs = std::filesystem;

/// One line of a trace.
struct TraceLine {
  long long songMs = 0;
  long long frameMs = 0;
  std::string event;  ///< "GameSceneEvent.NoteMiss"
  std::string value;  ///< "" when the post carried none

  int index() const {
    int v = -1;
    std::from_chars(value.data(), value.data() + value.size(), v);
    return v;
  }
};

inline std::vector<TraceLine> ParseTrace(const std::string& text) {
  std::vector<TraceLine> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::string_view line(text.data() + at, (end == std::string::npos ? text.size() : end) - at);
    at = end == std::string::npos ? text.size() : end + 1;
    TraceLine t;
    const std::size_t a = line.find(' '), b = line.find(' ', a + 1), c = line.find(' ', b + 1);
    std::from_chars(line.data(), line.data() + a, t.songMs);
    std::from_chars(line.data() + a + 1, line.data() + b, t.frameMs);
    t.event = std::string(line.substr(b + 1, c == std::string_view::npos ? std::string_view::npos : c - b - 1));
    if (c != std::string_view::npos) t.value = std::string(line.substr(c + 1));
    lines.push_back(std::move(t));
  }
  return lines;
}

/// Presses the UI at a screen point as a finger would (down and up in one frame), optionally dragging.
inline void Touch(engine::Vec2 at, float drag = 0) {
  engine::Input::InjectPointerDown(0, at);
  if (drag != 0) engine::Input::InjectPointerMove(0, {at.x + drag, at.y});
  engine::Input::InjectPointerUp(0, {at.x + drag, at.y});
}

class PlayRun : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("vantu-play-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The panels of this tree, whatever build made the resources.
    tools::OverlayPanelPrefabs(dir_ / "tree-resources", engine::Resources::Root(), VANTU_SOURCE_DIR);
    engine::Resources::SetRoot(dir_ / "tree-resources");
  }
  void TearDown() override {
    runner_.reset();
    fs::remove_all(dir_);
  }

  /// This test's bundle cache.
  fs::path Cache() const { return dir_ / "abBundle2"; }

  /// A bundle of the build's bundle cache, copied into this data directory's.
  void CacheBuiltBundle(const std::string& name) {
    const fs::path built = fs::path(VANTU_BUNDLE_CACHE_DIR) / name;
    ASSERT_TRUE(fs::exists(built)) << built << ": the build copies the content tree's bundles there";
    fs::create_directories(Cache());
    fs::copy_file(built, Cache() / name, fs::copy_options::overwrite_existing);
  }

  /// The content server's list of every catalogue song, as its bytes.
  static std::string ServerSongListText() {
    std::ifstream in(fs::path(VANTU_SOURCE_DIR) / "assets/songs/catalogue.json");
    nlohmann::ordered_json list = nlohmann::ordered_json::parse(in);
    for (auto& entry : list) entry.erase("lists");
    return list.dump();
  }

  /// The content server's list, as if downloaded and announced this run.
  void CacheServerSongList() {
    fs::create_directories(Cache());
    std::ofstream(Cache() / "SongList", std::ios::binary) << ServerSongListText();
    SaveData& save = SaveData::Instance();
    save.NewSongListMd5 = JsonSong::GetMD5Hash((Cache() / "SongList").string());
    save.NewOnlineMd5_Priority = 2;
    save.CurclientMd5_Priority = 1;
  }

  /// Saved values the run starts from ("hp" health points, "caliBrateValue" ms, ...).
  void SavePrefs(std::initializer_list<std::pair<const char*, int>> values) {
    ASSERT_TRUE(engine::Preferences::Open(dir_ / "prefs.sqlite3"));
    for (const auto& [key, value] : values) engine::Preferences::Current()->SetInt(key, value);
    engine::Preferences::Close();
  }

  /// A headless run of `song` from this test's data directory, offline.
  PlayOptions Options(std::string song, bool autoplay = false) const {
    PlayOptions o;
    o.headless = true;
    o.songId = std::move(song);
    o.autoplay = autoplay;
    o.dataDir = dir_.string();
    // No network unless a test serves its own: the built-in list, whatever runs on this machine.
    o.settings.push_back("offline=true");
    // No ads: offline, the ad networks' connection watch would put its panel over the run.
    o.settings.push_back("ad_standin=none");
    return o;
  }

  fs::path WriteFile(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return dir_ / name;
  }

  /// Starts a run; fails the test when it does not start.
  PlayRunner& Start(PlayOptions options) {
    runner_ = std::make_unique<PlayRunner>(std::move(options));
    runner_->KeepTrace(&trace_);
    EXPECT_EQ(runner_->Start(), PlayRunner::kPlayed);
    return *runner_;
  }

  /// Steps frames until the record is out (or `maxFrames`), calling `eachFrame` after every one.
  bool PlayToTheEnd(const std::function<void()>& eachFrame = {}, int maxFrames = 200000) {
    for (int i = 0; i < maxFrames && !runner_->over(); ++i) {
      runner_->Step();
      if (eachFrame) eachFrame();
    }
    return runner_->over();
  }

  /// Steps frames until `done()` holds (true) or `maxFrames` ran.
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 20000) {
    for (int i = 0; i < maxFrames; ++i) {
      runner_->Step();
      if (done()) return true;
    }
    return false;
  }

  std::vector<TraceLine> Trace(std::string_view event = {}) const {
    std::vector<TraceLine> all = ParseTrace(trace_);
    if (event.empty()) return all;
    std::erase_if(all, [&](const TraceLine& t) { return t.event != event; });
    return all;
  }

  /// The first line of `event` at or after song time `songMs`, or null; lives as long as `lines_`.
  const TraceLine* FirstAfter(std::string_view event, double songMs) {
    lines_ = Trace(event);
    for (const TraceLine& t : lines_)
      if (t.songMs >= songMs - 1) return &t;
    return nullptr;
  }

  /// Back to a fresh game between two runs of one test.
  void Restart() {
    runner_.reset();
    engine::ResetRegistry::ResetAll();
    engine::Resources::SetRoot(dir_ / "tree-resources");
    trace_.clear();
  }

  /// An input script of autoplay's moves for `song` (sights at `layout`), edited by `edit`, written
  /// to a file of the data directory; the chart is read by a run started for the purpose.
  std::string PlanScript(const std::string& song, const SightLayout& layout,
                         const std::function<void(const std::map<int, NoteData>&, std::vector<InputAction>&)>& edit = {}) {
    std::vector<InputAction> actions;
    {
      PlayRunner probe(Options(song));
      EXPECT_EQ(probe.Start(), PlayRunner::kPlayed);
      const auto& chart = DataManager::SongMainDic.at(probe.song()->SongJsonName)->SongDic;
      actions = Autoplay::ScriptFor(chart, 0, layout).actions();
      if (edit) edit(chart, actions);
    }
    Restart();
    std::stable_sort(actions.begin(), actions.end(),
                     [](const InputAction& a, const InputAction& b) { return a.songMs < b.songMs; });
    std::string text;
    char line[96];
    for (const InputAction& a : actions) {
      std::snprintf(line, sizeof line, "%.3f move %s %.3f\n", a.songMs,
                    a.side == InputAction::Side::Left ? "left" : "right", a.x);
      text += line;
    }
    return WriteFile("plan.txt", text).string();
  }

  /// The chart of the run, read at its start.
  const std::map<int, NoteData>& Chart() const {
    return DataManager::SongMainDic.at(runner_->song()->SongJsonName)->SongDic;
  }
  /// The player notes of the chart that count (shadow notes do not).
  std::vector<NoteData> PlayerNotes() const {
    std::vector<NoteData> notes;
    for (const auto& [i, n] : Chart())
      if (n.Note_Who && !n.ShadowNote) notes.push_back(n);
    return notes;
  }

  fs::path dir_;
  std::string trace_;
  std::unique_ptr<PlayRunner> runner_;
  std::vector<TraceLine> lines_;
};

}  // namespace game::test
