#include "game/services/OurGameAnalysis.h"

#include <time.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/DataPaths.h"

namespace game {
namespace {

// "2026-12-25T08:15:03.123Z"
std::string UtcNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[40];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  std::snprintf(text + length, sizeof text - length, ".%03dZ", static_cast<int>(millis));
  return text;
}

void Append(std::string_view eventName, const nlohmann::json& params) {
  const std::filesystem::path file = OurGameAnalysis::EventsFile();
  if (file.empty()) {
    engine::Log::Warning("Analytics: no data directory; event \"" + std::string(eventName) + "\" dropped");
    return;
  }
  const nlohmann::ordered_json line{{"time", UtcNow()}, {"name", eventName}, {"params", params}};
  // Names come from content (song and skin names): bytes that are not UTF-8 are replaced, not thrown on.
  const std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  static std::mutex writing;
  const std::lock_guard lock(writing);
  std::ofstream out(file, std::ios::app | std::ios::binary);
  out << text << '\n';
  out.flush();
  if (!out) engine::Log::Warning("Analytics: cannot write " + file.string() + "; event \"" + std::string(eventName) + "\" dropped");
}

}  // namespace

std::filesystem::path OurGameAnalysis::EventsFile() {
  const std::filesystem::path& dir = engine::DataPaths::DataDir();
  return dir.empty() ? std::filesystem::path() : dir / "analytics.jsonl";
}

void OurGameAnalysis::Event(std::string_view eventName) { Append(eventName, nlohmann::json::object()); }

void OurGameAnalysis::Event(std::string_view eventName, std::string_view lable) { Event(eventName, lable, "default"); }

void OurGameAnalysis::Event(std::string_view eventName, std::string_view lable, std::string_view value) {
  Append(eventName, nlohmann::json{{std::string(lable), std::string(value)}});
}

}  // namespace game
