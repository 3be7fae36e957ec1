#pragma once
// Analytics events. Each is appended as one JSON line to "analytics.jsonl" in the data directory,
// {"time": UTC ISO-8601, "name": ..., "params": {label: value}} (a label without a value gets
// "default"), with "app" and "debug" once Init named them, and flushed. The file is rotated to
// "analytics.1.jsonl" at the setting "analytics_max_bytes" (8 MiB). With the setting "analytics_url"
// set when Init runs, the lines are also posted there in batches by a worker thread (AnalyticsStore,
// AnalyticsUploader). Safe from any thread; a failed write is a warning and the event is dropped.
#include <chrono>
#include <filesystem>
#include <string_view>

namespace game {

class OurGameAnalysis {
 public:
  /// Names the app and the build kind on every later line and starts the upload when
  /// "analytics_url" is set (the services root calls it once, with "Vantu2" and false).
  static void Init(std::string_view appName, bool isDebug);
  static void Event(std::string_view eventName);
  static void Event(std::string_view eventName, std::string_view lable);
  static void Event(std::string_view eventName, std::string_view lable, std::string_view value);

  /// The events file ("" before the data directory is chosen).
  static std::filesystem::path EventsFile();
  /// Waits up to `timeout` for the upload to post every line; true when it has (or nothing uploads).
  static bool WaitPosted(std::chrono::milliseconds timeout);
  /// Stops the upload (lines not yet posted stay for the next start) and forgets Init.
  static void Shutdown();
};

}  // namespace game
