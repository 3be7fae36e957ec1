#pragma once
// A fresh game for the ad facade's tests: the virtual clock, a data directory for the analytics
// lines, the ad networks' answer ("ad_standin=networks") offline, the panel layer's requests
// recorded with the time they were made, and an own-ads overlay that holds its answer until the
// test closes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/ResetRegistry.h"
#include "engine/core/Time.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Settings.h"
#include "game/content/SaveData.h"
#include "game/core/PanelRequests.h"
#include "game/services/AdController.h"
#include "game/services/AdScreen.h"
#include "game/services/MainAdSdk.h"
#include "game/services/OurAdsManager.h"
#include "game/services/OurGameAnalysis.h"
#include "game/services/SDKManager.h"
#include "tests/support/TempDir.h"

namespace game::test {

// What one request has heard back so far.
struct Heard {
  int answers = 0;
  bool success = false;
  AdType source = AdType::Admob;
  double at = -1;             // unscaled game time of the last answer
  bool onMainThread = false;  // the last answer came on the thread that made the request
  std::thread::id main = std::this_thread::get_id();

  AdController::AdAnswer Listener() {
    return [this](bool ok, AdType from) {
      ++answers;
      success = ok;
      source = from;
      at = engine::Time::unscaledTimeAsDouble();
      onMainThread = std::this_thread::get_id() == main;
    };
  }
};

class AdTest : public testing::Test {
 protected:
  AdTest() { Prepare(); }
  ~AdTest() override {
    OurAdsManager::InstallPanel({});
    PanelRequests::Install({});
    recorder_ = nullptr;
  }

  /// Everything back to the start (as between two tests), for a table's next case.
  void Fresh() {
    engine::ResetRegistry::ResetAll();
    std::filesystem::remove(OurGameAnalysis::EventsFile());
    asked.clear();
    ownAdsShown.clear();
    ownAd_ = nullptr;
    Prepare();
  }

  /// The services root with both networks started (the terms accepted, short loads and
  /// countdowns, every full-screen ad taken by the screen); the connection probes fail at once.
  void StartServices(const std::vector<const char*>& settings = {}) {
    for (const char* s : {"offline=false", "connectivity_urls=", "ad_latency_ms=100", "ad_show_seconds=2",
                          "ad_banner_id=unit/banner", "ad_collapsible_banner_id=unit/collapsible",
                          "ad_interstitial_id=unit/inter", "ad_rewarded_id=unit/reward", "ad_app_open_id=unit/open",
                          "video_ad_game_id=1234567"})
      Set(s);
    for (const char* s : settings) Set(s);
    AdScreen::Install({&Take, &Nothing, &Take, &Nothing, &Nothing, &Nothing});
    SaveData::Instance().isAcceptProctol = true;
    engine::GameObject::Create("SDKManager")->AddComponent<SDKManager>();
  }
  /// Steps `seconds` of frames (at least a few), each followed by the main network's deliveries.
  void Run(double seconds = 0) {
    const int frames = static_cast<int>(seconds * 60) + 3;
    for (int i = 0; i < frames; ++i) {
      driver->Step();
      MainAdSdk::WaitIdle();
    }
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

  std::optional<engine::HeadlessDriver> driver;

 private:
  void Prepare() {
    driver.emplace();
    EXPECT_TRUE(engine::DataPaths::Init(dir_.path().string()));
    engine::Settings::Reset();  // settings outlive the resets between tests
    Set("ad_standin=networks");
    Set("offline=true");
    recorder_ = this;
    PanelRequests::Install({&RecordShow, &RecordHide, &NeverActive, &RecordTip});
    OurAdsManager::InstallPanel({&OpenOwnAd, &OwnAdShown});
  }
  static bool Take() { return true; }
  static void Nothing() {}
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
    if (recorder_) recorder_->asked.push_back({engine::Time::unscaledTimeAsDouble(), std::move(what)});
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
