#pragma once
// The whole game as a player meets it, headless and in-process: a fresh data directory per test,
// the built resources with this tree's panel prefabs over them, the game started at its start-up
// scene with an input script, frames stepped until the script has run and what the test waits for
// holds; the saved state and the analytics lines read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Resources.h"
#include "game/runner/GameRunner.h"
#include "tools/common/ResourceOverlay.h"

namespace game::test {

namespace fs = std::filesystem;

class GameRun : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("vantu-game-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    tools::OverlayPanelPrefabs(dir_ / "resources", VANTU_RESOURCE_DIR, VANTU_SOURCE_DIR);
    engine::Resources::SetRoot(dir_ / "resources");
    previousSink_ = engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
      if (level == engine::LogLevel::Error) errors_.emplace_back(line);
    });
  }
  void TearDown() override {
    runner_.reset();
    engine::Log::SetSink(std::move(previousSink_));
    fs::remove_all(dir_);
  }

  /// A headless game on this test's data directory, offline, with no ads, playing `script`.
  PlayOptions Options(const std::string& script, bool autoplay = false) const {
    PlayOptions o;
    o.headless = true;
    o.autoplay = autoplay;
    o.dataDir = (dir_ / "data").string();
    o.settings.push_back("offline=true");
    o.settings.push_back("ad_standin=none");  // a test that wants the ad networks sets "networks"
    o.inputFile = WriteFile("script.input", script).string();
    return o;
  }

  fs::path WriteFile(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return dir_ / name;
  }

  /// Starts the game; fails the test when it does not start.
  GameRunner& Start(PlayOptions options) {
    runner_ = std::make_unique<GameRunner>(std::move(options));
    EXPECT_EQ(runner_->Start(), GameRunner::kQuit);
    return *runner_;
  }

  /// Steps frames until the script has run and `done()` holds (true), or `maxFrames` ran.
  bool StepUntil(const std::function<bool()>& done = [] { return true; }, int maxFrames = 60000) {
    for (int i = 0; i < maxFrames; ++i) {
      runner_->Step();
      if (runner_->scriptFinished() && done()) return true;
    }
    return false;
  }

  /// The analytics lines written so far, one JSON object each.
  std::vector<std::string> AnalyticsLines() const {
    std::ifstream in(dir_ / "data" / "analytics.jsonl");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  /// Error lines logged so far that contain `text`.
  int ErrorsWith(std::string_view text) const {
    int n = 0;
    for (const std::string& line : errors_) n += line.find(text) != std::string::npos;
    return n;
  }

  fs::path dir_;
  std::unique_ptr<GameRunner> runner_;
  std::vector<std::string> errors_;
  engine::Log::Sink previousSink_;
};

}  // namespace game::test
