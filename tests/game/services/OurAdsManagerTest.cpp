#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/Object.h"
#include "engine/platform/Preferences.h"
#include "game/core/PanelRequests.h"
#include "game/services/OurAdsManager.h"
#include "tests/support/TempDir.h"

namespace game::test {
namespace {

// An overlay that records what it was asked to play and closes as the test says, counting as the
// real overlay does: a watched video or any interstitial counts, a video given up does not.
struct Overlay {
  static inline std::vector<OurAdType> played;
  static inline std::function<void(bool)> answer;
  static inline OurAdType playing = OurAdType::INTER;
  static inline std::vector<std::string> tips;

  static bool Refresh(OurAdType type, std::function<void(bool)> callback) {
    played.push_back(type);
    playing = type;
    answer = std::move(callback);
    return true;
  }
  static bool Shown() { return static_cast<bool>(answer); }
  static void Tip(std::string_view text, float, bool) { tips.emplace_back(text); }

  static void Close(bool watchedToEnd) {
    OurAdsManager& ads = *OurAdsManager::Instance();
    auto callback = std::exchange(answer, nullptr);
    if (playing == OurAdType::VIDEO) {
      if (watchedToEnd) ads.UpdateDailyWatchOurAdsCount();
      callback(watchedToEnd);
    } else {
      ads.UpdateDailyInterstitialOurAdsCount();
      callback(true);
    }
  }
};

std::chrono::system_clock::time_point LocalTime(int year, int month, int day, int hour, int minute) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = 20;
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(mktime(&local));
}

class OurAdsManagerTest : public testing::Test {
 protected:
  OurAdsManagerTest() {
    EXPECT_TRUE(engine::Preferences::Open(dir_.path() / "prefs.db"));
    OurAdsManager::InstallPanel({&Overlay::Refresh, &Overlay::Shown});
    PanelRequests::Install({nullptr, nullptr, nullptr, &Overlay::Tip});
    OurAdsManager::SetClock([this] { return now_; });
    Overlay::played.clear();
    Overlay::tips.clear();
    Overlay::answer = nullptr;
  }
  ~OurAdsManagerTest() override {
    OurAdsManager::SetClock({});
    OurAdsManager::InstallPanel({});
    PanelRequests::Install({});
    engine::Preferences::Close();
  }

  // Asks for an own ad of `type` at the given time; the answer when it was refused at once.
  std::optional<bool> Ask(OurAdType type, int day, int hour, int minute) {
    now_ = LocalTime(2026, 12, day, hour, minute);
    heard_.reset();
    const std::size_t before = Overlay::played.size();
    auto listen = [this](bool ok) { heard_ = ok; };
    if (type == OurAdType::VIDEO) OurAdsManager::Instance()->ShowRewardedAd(listen);
    else OurAdsManager::Instance()->ShowInterstitial(listen);
    if (Overlay::played.size() > before) {
      EXPECT_FALSE(heard_) << "an ad that plays answers when it closes";
    }
    return heard_;
  }

  TempDir dir_;
  engine::HeadlessDriver driver_;
  std::chrono::system_clock::time_point now_;
  std::optional<bool> heard_;  ///< the last answer
};

TEST(OurAdsStamp, IsYearMonthDayHourMinuteOfLocalTime) {
  EXPECT_EQ(OurAdsManager::StampOf(LocalTime(2026, 3, 7, 9, 5)), 202603070905);
  EXPECT_EQ(OurAdsManager::StampOf(LocalTime(2027, 12, 31, 23, 59)), 202712312359);
}

// The rewarded video's day: a minute between counted ads, three a day, a fresh count the next day.
// Every refusal answers false at once with the tip; every accepted one plays and is watched.
TEST_F(OurAdsManagerTest, RewardedVideosKeepTheirPaceAndDailyLimit) {
  struct Step {
    int day, hour, minute;
    bool accepted;
  };
  constexpr Step kDay[] = {
      {24, 10, 0, true},    // the first of the day
      {24, 10, 1, false},   // the next minute after a counted one
      {24, 10, 2, true},
      {24, 10, 59, true},   // the third
      {24, 11, 0, false},   // three counted today
      {24, 23, 59, false},
      {25, 0, 0, true},     // a new day
      {25, 0, 1, false},
  };
  for (const Step& step : kDay) {
    SCOPED_TRACE(std::to_string(step.day) + " " + std::to_string(step.hour) + ":" + std::to_string(step.minute));
    const std::size_t tips = Overlay::tips.size();
    const std::optional<bool> refused = Ask(OurAdType::VIDEO, step.day, step.hour, step.minute);
    if (step.accepted) {
      ASSERT_FALSE(refused);
      ASSERT_TRUE(Overlay::Shown());
      EXPECT_TRUE(OurAdsManager::Instance()->IsAdShowing());
      Overlay::Close(true);
      EXPECT_EQ(heard_, std::optional<bool>(true));
      EXPECT_FALSE(OurAdsManager::Instance()->IsAdShowing());
    } else {
      EXPECT_EQ(refused, std::optional<bool>(false));
      ASSERT_EQ(Overlay::tips.size(), tips + 1);
      EXPECT_EQ(Overlay::tips.back(), "The AD is loading!");
    }
  }
  EXPECT_EQ(OurAdsManager::Instance()->dailyWatchCount, 1);
}

// Only a counted ad holds the next one back: a video given up at 10:00 lets one start at 10:01, and
// the counts and stamps come back from the store after a restart.
TEST_F(OurAdsManagerTest, AGivenUpVideoIsNotCountedAndTheCountsSurviveARestart) {
  EXPECT_FALSE(Ask(OurAdType::VIDEO, 24, 10, 0));
  Overlay::Close(false);
  EXPECT_EQ(OurAdsManager::Instance()->dailyWatchCount, 0);
  EXPECT_FALSE(Ask(OurAdType::VIDEO, 24, 10, 1));
  Overlay::Close(true);
  EXPECT_FALSE(Ask(OurAdType::INTER, 24, 10, 1));
  Overlay::Close(false);

  engine::Object::DestroyImmediate(OurAdsManager::Instance()->gameObject());
  OurAdsManager& again = *OurAdsManager::Instance();
  EXPECT_EQ(again.dailyWatchCount, 1);
  EXPECT_EQ(again.lastDailyWatchOurAdsTime, std::to_string(OurAdsManager::StampOf(LocalTime(2026, 12, 24, 10, 1))));
  EXPECT_EQ(again.dailyInterstitialCount, 1);
  EXPECT_EQ(Ask(OurAdType::VIDEO, 24, 10, 2), std::optional<bool>(false));  // the next minute
  EXPECT_EQ(Ask(OurAdType::VIDEO, 24, 10, 3), std::nullopt);               // accepted: plays
  Overlay::Close(true);
  EXPECT_EQ(engine::Preferences::Current()->GetInt("DailyWatchOurAdsCount"), 2);
}

// Interstitials count when closed at any point, follow the same limits, and are refused without a tip.
TEST_F(OurAdsManagerTest, InterstitialsAreRefusedWithoutATip) {
  for (int minute : {0, 2, 4}) {
    EXPECT_FALSE(Ask(OurAdType::INTER, 24, 9, minute));
    Overlay::Close(false);
  }
  EXPECT_EQ(OurAdsManager::Instance()->dailyInterstitialCount, 3);
  EXPECT_EQ(Ask(OurAdType::INTER, 24, 9, 30), std::optional<bool>(false));
  EXPECT_TRUE(Overlay::tips.empty());
  // The rewarded kind keeps its own count.
  EXPECT_EQ(Ask(OurAdType::VIDEO, 24, 9, 30), std::nullopt);
}

// Without an overlay an own ad cannot play: it fails at once instead of never answering.
TEST_F(OurAdsManagerTest, WithoutAnOverlayTheAdFailsAtOnce) {
  OurAdsManager::InstallPanel({});
  EXPECT_EQ(Ask(OurAdType::VIDEO, 24, 8, 0), std::optional<bool>(false));
  EXPECT_EQ(Ask(OurAdType::INTER, 24, 8, 0), std::optional<bool>(false));
}

}  // namespace
}  // namespace game::test
