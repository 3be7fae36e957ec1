#pragma once
// The ad networks on their stand-ins, without the ui: a screen that takes (or refuses) full-screen
// ads and the consent form, short latencies and countdowns on the virtual clock, the terms
// accepted, and frames stepped so that the main network's thread has delivered its answers.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/ResetRegistry.h"
#include "engine/platform/Settings.h"
#include "game/content/SaveData.h"
#include "game/services/AdScreen.h"
#include "game/services/AdmobManager.h"
#include "game/services/MainAdSdk.h"
#include "game/services/VidraAdManager.h"
#include "tests/game/services/LogCapture.h"

namespace game::test {

// What one ad request has heard back, from whichever thread answered.
struct Answers {
  std::atomic<int> count{0};
  std::atomic<bool> last{false};
  std::atomic<bool> onMainThread{false};
  std::thread::id main = std::this_thread::get_id();

  std::function<void(bool)> Listener() {
    return [this](bool success) {
      last = success;
      onMainThread = std::this_thread::get_id() == main;
      ++count;
    };
  }
};

class AdNetworkTest : public testing::Test {
 protected:
  static inline bool screenTakes = true;  // the overlay accepts what is opened on it

  void SetUp() override {
    driver.emplace();
    engine::Settings::Reset();  // settings outlive the resets between tests
    screenTakes = true;
    for (const char* s : {"ad_standin=networks", "ad_latency_ms=100", "ad_show_seconds=2", "ad_banner_id=unit/banner",
                          "ad_collapsible_banner_id=unit/collapsible", "ad_interstitial_id=unit/inter",
                          "ad_rewarded_id=unit/reward", "ad_app_open_id=unit/open", "video_ad_game_id=1234567"}) {
      Set(s);
    }
    AdScreen::Install({&Take, &Nothing, &Take, &Nothing, &Nothing, &Nothing});
    SaveData::Instance().isAcceptProctol = true;
  }

  void TearDown() override {
    if (!HasFailure()) return;
    for (const auto& [level, text] : log.lines) std::fprintf(stderr, "  log: %s\n", text.c_str());
  }

  /// Everything back to the start (as between two tests), for a table's next case.
  void Fresh() {
    engine::ResetRegistry::ResetAll();
    root_ = nullptr;
    SetUp();
  }

  static void Set(const std::string& assignment) { EXPECT_TRUE(engine::Settings::Apply(assignment)) << assignment; }

  /// The main network's manager on a services root, started.
  AdmobManager* StartMain() {
    engine::GameObject* root = Root();
    auto* manager = root->AddComponent<AdmobManager>();
    AdmobManager::SetInstance(manager);
    manager->Init();
    return manager;
  }
  VidraAdManager* StartVideo() {
    auto* manager = Root()->AddComponent<VidraAdManager>();
    VidraAdManager::SetInstance(manager);
    manager->Init();
    return manager;
  }

  /// Steps `seconds` of frames (at least a few), each followed by the SDK thread's deliveries.
  void Run(double seconds = 0) {
    const int frames = static_cast<int>(std::ceil(seconds * 60)) + 3;
    for (int i = 0; i < frames; ++i) {
      driver->Step();
      MainAdSdk::WaitIdle();
    }
  }
  /// The viewer watches the shown ad for `seconds` and presses close.
  static void Watch(float seconds) {
    AdScreen::Advance(seconds);
    AdScreen::CloseAd();
  }
  static void MoveClock(double seconds) { dynamic_cast<engine::VirtualClock&>(engine::Engine::clock()).Advance(seconds); }

  std::optional<engine::HeadlessDriver> driver;
  LogCapture log;

 private:
  static bool Take() { return screenTakes; }
  static void Nothing() {}
  engine::GameObject* Root() {
    if (!root_) root_ = engine::GameObject::Create("SDKManager");
    return root_;
  }
  engine::GameObject* root_ = nullptr;
};

}  // namespace game::test
