#pragma once
// A fresh game for the ad facade's tests: the virtual clock, a data directory for the analytics
// lines, the ad networks' answer ("ad_standin=networks") offline, and the panel layer's requests
// recorded with the time they were made.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/HeadlessDriver.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Settings.h"
#include "game/core/PanelRequests.h"
#include "game/services/OurGameAnalysis.h"
#include "tests/support/TempDir.h"

namespace game::test {

class AdTest : public testing::Test {
 protected:
  AdTest() {
    EXPECT_TRUE(engine::DataPaths::Init(dir_.path().string()));
    engine::Settings::Reset();
    Set("ad_standin=networks");
    Set("offline=true");
    recorder_ = this;
    PanelRequests::Install({&RecordShow, &RecordHide, &NeverActive, &RecordTip});
  }
  ~AdTest() override {
    PanelRequests::Install({});
    recorder_ = nullptr;
  }

  void Set(const std::string& assignment) { EXPECT_TRUE(engine::Settings::Apply(assignment)) << assignment; }

  /// The analytics events written so far: name and params.
  std::vector<std::pair<std::string, nlohmann::json>> Events() const {
    std::vector<std::pair<std::string, nlohmann::json>> events;
    std::ifstream in(OurGameAnalysis::EventsFile());
    for (std::string line; std::getline(in, line);) {
      const nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
      if (event.is_object()) events.emplace_back(event.value("name", ""), event.value("params", nlohmann::json::object()));
    }
    return events;
  }
  /// The names of the analytics events written so far.
  std::vector<std::string> EventNames() const {
    std::vector<std::string> names;
    for (const auto& [name, params] : Events()) names.push_back(name);
    return names;
  }

  /// A request to the panel layer: "show CheckNetPanel", "hide CheckNetPanel", "tip The AD is loading!".
  struct Asked {
    double at;
    std::string what;
  };
  std::vector<Asked> asked;

  engine::HeadlessDriver driver;

 private:
  static inline AdTest* recorder_ = nullptr;
  static void Record(std::string what) {
    if (recorder_) recorder_->asked.push_back({recorder_->driver.now(), std::move(what)});
  }
  static bool RecordShow(UIType type, bool) {
    Record("show " + std::string(UIName(type)));
    return true;
  }
  static void RecordHide(UIType type, bool) { Record("hide " + std::string(UIName(type))); }
  static bool NeverActive(UIType) { return false; }
  static void RecordTip(std::string_view text, float, bool) { Record("tip " + std::string(text)); }

  TempDir dir_;
};

}  // namespace game::test
