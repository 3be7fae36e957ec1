/*
 * Decides whether an own ad may start and hands an allowed one to the installed overlay hooks.
 * Both kinds pass through TakeTurn, which reads the day's count and the last stamp, resets the
 * count on a new day and stores the stamp of the start. The count rises separately, through the
 * two Update methods, so a start that is never counted uses up none of the day's ads. Members hold
 * the state, and the methods that change it write it to the preferences at once.
 */
#include "game/services/OurAdsManager.h"

#include <time.h>

#include <charconv>
#include <string_view>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/platform/Preferences.h"
#include "game/core/PanelRequests.h"

namespace game {
namespace {

constexpr std::string_view kWatchCountKey = "DailyWatchOurAdsCount";
constexpr std::string_view kWatchTimeKey = "LastDailyWatchOurAdsTime";
constexpr std::string_view kInterCountKey = "DailyInterstitialOurAdsCount";
constexpr std::string_view kInterTimeKey = "LastDailyInterstitialOurAdsTime";
constexpr std::int32_t kPerDay = 3;

OurAdsManager::Clock& StoredClock() {
  static OurAdsManager::Clock clock;
  return clock;
}

// A stored stamp; "0", or anything that is not a number, reads as never.
std::int64_t ParseStamp(std::string_view text) {
  std::int64_t value = 0;
  // from_chars stops at the first character that does not fit, so the check on `end` is what
  // rejects "12ab", which would otherwise read as 12.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value > 0 ? value : 0;
}

void Store(std::string_view key, std::int32_t value) {
  if (engine::Preferences* store = engine::Preferences::Current()) store->SetInt(key, value);
}
void Store(std::string_view key, const std::string& value) {
  if (engine::Preferences* store = engine::Preferences::Current()) store->SetString(key, value);
}

}  // namespace

// Holds references to the members of one kind, so what TakeTurn writes lands in the manager
// itself.
struct OurAdsManager::Limit {
  std::int32_t& count;
  std::string& last;
  std::string_view countKey, timeKey;
};

OurAdsManager* OurAdsManager::Instance() {
  if (_instance && _instance->IsAlive()) return _instance;
  engine::GameObject* object = engine::GameObject::Create("OurAdsManager");
  engine::Object::DontDestroyOnLoad(object);
  return object->AddComponent<OurAdsManager>();
}

void OurAdsManager::SetClock(Clock clock) { StoredClock() = std::move(clock); }

void OurAdsManager::Awake() {
  if (!ClaimInstance()) return;
  Load();
}

void OurAdsManager::Init() { Load(); }

void OurAdsManager::Release() {}

void OurAdsManager::Load() {
  engine::Preferences* store = engine::Preferences::Current();
  if (!store) {
    engine::Log::Warning("OurAdsManager: no preferences store; the daily counts start from 0");
    // The members keep the values they have, which on a new manager are 0 and "0".
    return;
  }
  dailyWatchCount = store->GetInt(kWatchCountKey, 0);
  lastDailyWatchOurAdsTime = store->GetString(kWatchTimeKey, "0");
  dailyInterstitialCount = store->GetInt(kInterCountKey, 0);
  lastDailyInterstitialOurAdsTime = store->GetString(kInterTimeKey, "0");
}

std::int64_t OurAdsManager::StampOf(std::chrono::system_clock::time_point at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  localtime_r(&seconds, &local);
  // 25 December 2026, 08:15 has tm_year 126 and tm_mon 11 and gives 202612250815. The widening to
  // 64 bits comes before the multiplication because the result does not fit in 32.
  return (static_cast<std::int64_t>(local.tm_year) + 1900) * 100000000 +
         static_cast<std::int64_t>(local.tm_mon + 1) * 1000000 + static_cast<std::int64_t>(local.tm_mday) * 10000 +
         static_cast<std::int64_t>(local.tm_hour) * 100 + local.tm_min;
}

std::int64_t OurAdsManager::GetCurrentTime() const {
  const Clock& clock = StoredClock();
  return StampOf(clock ? clock() : std::chrono::system_clock::now());
}

bool OurAdsManager::TakeTurn(Limit limit) {
  const std::int64_t now = GetCurrentTime();
  const std::int64_t last = ParseStamp(limit.last);
  // Dividing by 10000 drops the hour and minute: 202612250815 becomes 20261225, so the comparison
  // is between days.
  if (last == 0 || last / 10000 < now / 10000) {
    if (limit.count != 0) {
      limit.count = 0;
      Store(limit.countKey, limit.count);
    }
  } else if ((now - last <= 1 && limit.count >= 1) || (now - last > 1 && limit.count >= kPerDay)) {
    // With one ad counted and a start at 08:15, a request at 08:16 differs by 1 and is refused; at
    // 08:17 it differs by 2, and only a count of 3 refuses it.
    return false;
  }
  // Stored before the overlay is asked, so the stamp stands even when the overlay then fails.
  limit.last = std::to_string(now);
  Store(limit.timeKey, limit.last);
  return true;
}

void OurAdsManager::ShowRewardedAd(std::function<void(bool)> callback) {
  if (!TakeTurn({dailyWatchCount, lastDailyWatchOurAdsTime, kWatchCountKey, kWatchTimeKey})) {
    engine::Log::Info("OurAdsManager: own video refused (" + std::to_string(dailyWatchCount) + " today)");
    if (callback) callback(false);
    PanelRequests::ShowTip("The AD is loading!", 1.5f, false);
    return;
  }
  // The hook gets its own copy of `callback`, which leaves this one to answer false. A hook that
  // returns false must not have answered already, or the caller hears twice.
  if (!panel_.RefreshPanel || !panel_.RefreshPanel(OurAdType::VIDEO, callback)) {
    engine::Log::Warning("OurAdsManager: no ads overlay; the own video fails");
    if (callback) callback(false);
  }
}

void OurAdsManager::ShowInterstitial(std::function<void(bool)> callback) {
  if (!TakeTurn({dailyInterstitialCount, lastDailyInterstitialOurAdsTime, kInterCountKey, kInterTimeKey})) {
    engine::Log::Info("OurAdsManager: own interstitial refused (" + std::to_string(dailyInterstitialCount) + " today)");
    if (callback) callback(false);
    return;
  }
  if (!panel_.RefreshPanel || !panel_.RefreshPanel(OurAdType::INTER, callback)) {
    engine::Log::Warning("OurAdsManager: no ads overlay; the own interstitial fails");
    if (callback) callback(false);
  }
}

void OurAdsManager::UpdateDailyWatchOurAdsCount() { Store(kWatchCountKey, ++dailyWatchCount); }

void OurAdsManager::UpdateDailyInterstitialOurAdsCount() { Store(kInterCountKey, ++dailyInterstitialCount); }

bool OurAdsManager::IsAdShowing() const { return panel_.IsShown && panel_.IsShown(); }

}  // namespace game
