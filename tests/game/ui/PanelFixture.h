#pragma once
// Panels as the game shows them, headless: the built resources with this tree's panel prefabs over
// them, a fresh data directory (the game's data paths under it) with its preferences store and the
// saved state read from it, the panel manager, and a stand-in URL opener that records the
// addresses it is given. Frames run on the virtual clock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Input.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "engine/ui/RectTransform.h"
#include "game/content/DataManager.h"
#include "game/content/SaveData.h"
#include "game/core/UIType.h"
#include "game/ui/UIManager.h"
#include "tests/support/TempDir.h"
#include "tools/common/ResourceOverlay.h"

namespace game::test {

class PanelTest : public testing::Test {
 protected:
  PanelTest() {
    namespace fs = std::filesystem;
    const fs::path resources = dir_.path() / "resources";
    fs::create_directory(resources);
    tools::Overlay(resources, VANTU_RESOURCE_DIR);
    tools::Overlay(resources / "UIPanel", fs::path(VANTU_SOURCE_DIR) / "assets/prefabs/UIPanel");
    engine::Resources::SetRoot(resources);

    const fs::path data = dir_.path() / "data";
    EXPECT_TRUE(engine::DataPaths::Init(data.string()));
    DataManager::init();  // the save, bundle cache and promotion paths under it, as at start-up
    engine::Settings::Reset();
    opened_ = data / "opened";
    mkfifo(opened_.c_str(), 0600);
    // Both ends stay open here, so the recorders never wait and a read never sees the end.
    openedRead_ = open(opened_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    openedWrite_ = open(opened_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    const fs::path recorder = data / "recorder";
    std::ofstream(recorder) << "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" << opened_.string() << "'\n";
    fs::permissions(recorder, fs::perms::owner_all);
    Set("url_opener=" + recorder.string());
    Set("ad_standin=none");
    EXPECT_TRUE(engine::Preferences::Open(engine::DataPaths::PreferencesFile()));
    DataManager::LoadGameDataFromJson();
    manager = UIManager::Create();
  }
  ~PanelTest() override {
    engine::Preferences::Close();
    if (openedRead_ >= 0) close(openedRead_);
    if (openedWrite_ >= 0) close(openedWrite_);
  }

  /// Puts the prefab `json` in place of a panel's, for this test only (a panel not under test, or
  /// not built yet).
  void StandIn(UIType type, const std::string& json) {
    namespace fs = std::filesystem;
    const fs::path folder = engine::Resources::Root() / "UIPanel" / std::string(UIName(type));
    std::error_code error;
    fs::remove_all(folder, error);  // a link into the tree goes, never what it points at
    fs::create_directories(folder / kPanelTemplateFolder);
    std::ofstream(folder / kPanelTemplateFolder / (std::string(UIName(type)) + ".json")) << json;
  }

  /// Applies one "key=value" setting.
  static void Set(const std::string& assignment) { EXPECT_TRUE(engine::Settings::Apply(assignment)) << assignment; }

  void Step(int frames = 1) { driver.Step(frames); }
  void StepSeconds(double seconds) { driver.RunFor(seconds); }

  /// The saved state as the next start of the game reads it.
  static SaveData Saved() {
    const SaveData now = SaveData::Instance();
    DataManager::LoadGameDataFromJson();
    SaveData saved = SaveData::Instance();
    SaveData::Instance() = now;
    return saved;
  }
  /// Presses and releases the middle of the object at `path` under "UICanvas" ("RatePanel/bg/x"),
  /// then runs a frame. False, with a failure, when there is no such object with a rect.
  bool Tap(const std::string& path) { return TapObject("UICanvas/" + path); }
  /// The same for an object at a whole path (an overlay on a canvas of its own).
  bool TapObject(const std::string& path) {
    engine::GameObject* object = engine::GameObject::Find(path);
    auto* rect = object ? object->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) {
      ADD_FAILURE() << "nothing to tap at " << path;
      return false;
    }
    const engine::Vec2 at = rect->screenCenter();
    engine::Input::InjectPointerDown(engine::Input::kMousePointerId, at);
    engine::Input::InjectPointerUp(engine::Input::kMousePointerId, at);
    Step();
    return true;
  }
  /// Presses and releases a key ("Escape" is the back key), then runs a frame.
  void Key(std::string_view name) {
    EXPECT_TRUE(engine::Input::InjectKeyPress(name)) << name;
    Step();
  }
  bool Shown(UIType type) const { return manager->IsActive(type); }

  /// The analytics events written so far, one JSON object each ({"time", "name", "params"}).
  std::vector<nlohmann::json> Events(std::string_view name = {}) const {
    std::vector<nlohmann::json> events;
    std::ifstream in(engine::DataPaths::DataDir() / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
      nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
      if (name.empty() || (event.is_object() && event.value("name", "") == name)) events.push_back(std::move(event));
    }
    return events;
  }

  /// The addresses given to the URL opener so far, waiting up to `waitMs` for at least `atLeast`
  /// of them (the opener is a program of its own).
  std::vector<std::string> OpenedUrls(std::size_t atLeast = 1, int waitMs = 5000) {
    while (CountLines() < atLeast) {
      pollfd ready{openedRead_, POLLIN, 0};
      if (poll(&ready, 1, waitMs) <= 0) break;
      char buffer[512];
      const ssize_t n = read(openedRead_, buffer, sizeof buffer);
      if (n > 0) openedText_.append(buffer, static_cast<std::size_t>(n));
    }
    std::vector<std::string> urls;
    std::size_t at = 0;
    for (std::size_t end; (end = openedText_.find('\n', at)) != std::string::npos; at = end + 1)
      urls.push_back(openedText_.substr(at, end - at));
    return urls;
  }

  TempDir dir_;
  engine::HeadlessDriver driver;
  UIManager* manager = nullptr;

 private:
  std::size_t CountLines() const {
    std::size_t lines = 0;
    for (char c : openedText_) lines += c == '\n';
    return lines;
  }

  std::filesystem::path opened_;
  int openedRead_ = -1, openedWrite_ = -1;
  std::string openedText_;
};

}  // namespace game::test
