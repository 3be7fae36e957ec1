#pragma once
// A fresh game for the ad facade's tests: the virtual clock, a data directory for the analytics
// lines, the ad networks' answer ("ad_standin=networks") offline, the panel layer's requests
// recorded with the time they were made, and an own-ads overlay that holds its answer until the
// test closes it.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/HeadlessDriver.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Settings.h"
#include "game/core/PanelRequests.h"
#include "game/services/OurAdsManager.h"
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
    OurAdsManager::InstallPanel({&OpenOwnAd, &OwnAdShown});
  }
  ~AdTest() override {
    OurAdsManager::InstallPanel({});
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

  /// Closes the own ad the overlay shows: watched to its end (true) or not.
  bool CloseOwnAd(bool completed) {
    if (!ownAd_) return false;
    auto answer = std::move(ownAd_);
    ownAd_ = nullptr;
    answer(completed);
    return true;
  }
  /// The type of each own ad the overlay was asked to play.
  std::vector<OurAdType> ownAdsShown;

  engine::HeadlessDriver driver;

 private:
  static bool OpenOwnAd(OurAdType type, std::function<void(bool)> callback) {
    if (!recorder_) return false;
    recorder_->ownAdsShown.push_back(type);
    recorder_->ownAd_ = std::move(callback);
    return true;
  }
  static bool OwnAdShown() { return recorder_ && recorder_->ownAd_ != nullptr; }
  std::function<void(bool)> ownAd_;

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
