/*
 * Turns each event into one JSON line, appends it to the store of the data directory and wakes the
 * uploader when there is one. Init, Append, WaitPosted and Shutdown share one State behind its
 * mutex. The store is opened by Init or by the first event, so events sent before Init are written
 * too, only without the app's name and build kind.
 */
#include "game/services/OurGameAnalysis.h"

#include <time.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Settings.h"
#include "game/services/AnalyticsStore.h"
#include "game/services/AnalyticsUploader.h"

namespace game {
namespace {

// "2026-12-25T08:15:03.123Z"
std::string UtcNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // Taken from the same `now` as the seconds, so the two parts belong to one moment; the remainder
  // is the part below a full second.
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[40];
  // strftime returns 19 here, not counting the terminator, so snprintf starts on that terminator
  // and adds five characters such as ".007Z".
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  std::snprintf(text + length, sizeof text - length, ".%03dZ", static_cast<int>(millis));
  return text;
}

// The writer of the current data directory, and its upload.
struct State {
  // Guards the fields below. Open and Stop do not lock it themselves: the caller must hold it.
  std::mutex mutex;
  std::string app;
  bool debug = false;
  bool named = false;
  std::filesystem::path folder;
  std::shared_ptr<AnalyticsStore> store;
  std::shared_ptr<AnalyticsUploader> uploader;  ///< shared with a WaitPosted in progress

  void Stop() {
    // The uploader goes first because it was built on a reference to the store.
    uploader.reset();
    store.reset();
    folder.clear();
  }
  // Opens the store of the data directory (again, when it changed), uploading when `upload`.
  AnalyticsStore* Open(bool restart) {
    const std::filesystem::path& dir = engine::DataPaths::DataDir();
    if (dir.empty()) return nullptr;
    // The settings are read only past this point, so a changed setting takes effect on a restart
    // or when the data directory changes.
    if (store && folder == dir && !restart) return store.get();
    Stop();
    folder = dir;
    const std::string url = engine::Settings::GetString("analytics_url");
    std::uint64_t maxBytes = engine::Settings::GetCount("analytics_max_bytes");
    if (maxBytes == 0) maxBytes = 8u << 20;
    store = std::make_shared<AnalyticsStore>(dir, maxBytes, !url.empty());
    if (!url.empty()) {
      const auto retry = std::chrono::milliseconds(engine::Settings::GetCount("analytics_retry_ms"));
      // A retry setting of 0 is raised to 1 ms.
      uploader = std::make_shared<AnalyticsUploader>(*store, url, std::max(retry, std::chrono::milliseconds(1)));
    }
    return store.get();
  }
};

State& Analytics() {
  static State state;
  return state;
}

void Append(std::string_view eventName, const nlohmann::json& params) {
  State& state = Analytics();
  // Held until the line is written, so threads append one at a time and Shutdown cannot drop the
  // store in between.
  const std::lock_guard lock(state.mutex);
  AnalyticsStore* store = state.Open(false);
  if (!store) {
    engine::Log::Warning("Analytics: no data directory; event \"" + std::string(eventName) + "\" dropped");
    return;
  }
  nlohmann::ordered_json line{{"time", UtcNow()}, {"name", eventName}, {"params", params}};
  if (state.named) {
    line["app"] = state.app;
    line["debug"] = state.debug;
  }
  // Names come from content (song and skin names): bytes that are not UTF-8 are replaced, not thrown on.
  const std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  if (!store->Append(text)) {
    engine::Log::Warning("Analytics: event \"" + std::string(eventName) + "\" dropped");
    return;
  }
  if (state.uploader) state.uploader->Wake();
}

}  // namespace

void OurGameAnalysis::Init(std::string_view appName, bool isDebug) {
  State& state = Analytics();
  const std::lock_guard lock(state.mutex);
  state.app = std::string(appName);
  state.debug = isDebug;
  state.named = true;
  // Without a data directory this opens nothing, but the names are kept and the first event after
  // one is chosen opens the store.
  state.Open(true);
}

std::filesystem::path OurGameAnalysis::EventsFile() {
  const std::filesystem::path& dir = engine::DataPaths::DataDir();
  return dir.empty() ? std::filesystem::path() : dir / "analytics.jsonl";
}

bool OurGameAnalysis::WaitPosted(std::chrono::milliseconds timeout) {
  State& state = Analytics();
  // Copies are taken under the lock and the wait runs without it, so events go on and a Shutdown
  // cannot destroy the uploader under the waiter. Locals die in reverse order: the uploader,
  // declared second, goes before its store.
  std::shared_ptr<AnalyticsStore> store;
  std::shared_ptr<AnalyticsUploader> uploader;
  {
    const std::lock_guard lock(state.mutex);
    store = state.store;
    uploader = state.uploader;
  }
  // Events sent meanwhile are written as ever; the store outlives the uploader that reads it.
  return !uploader || uploader->WaitPosted(timeout);
}

void OurGameAnalysis::Shutdown() {
  State& state = Analytics();
  const std::lock_guard lock(state.mutex);
  // An event sent after this opens the store again, without "app" and "debug" until the next Init.
  state.Stop();
  state.named = false;
  state.app.clear();
  state.debug = false;
}

void OurGameAnalysis::Event(std::string_view eventName) { Append(eventName, nlohmann::json::object()); }

void OurGameAnalysis::Event(std::string_view eventName, std::string_view lable) { Event(eventName, lable, "default"); }

void OurGameAnalysis::Event(std::string_view eventName, std::string_view lable, std::string_view value) {
  // The inner pair makes an object, not an array: "level" and "3" give {"level": "3"}, with the
  // value kept as text.
  Append(eventName, nlohmann::json{{std::string(lable), std::string(value)}});
}

}  // namespace game
