#pragma once
// Analytics events. Each is appended as one JSON line to "analytics.jsonl" in the data directory,
// {"time": UTC ISO-8601, "name": ..., "params": {label: value}}, and flushed; a label without a
// value gets "default". Safe from any thread; a failed write is a warning and the event is dropped.
#include <filesystem>
#include <string_view>

namespace game {

class OurGameAnalysis {
 public:
  static void Event(std::string_view eventName);
  static void Event(std::string_view eventName, std::string_view lable);
  static void Event(std::string_view eventName, std::string_view lable, std::string_view value);

  /// The events file ("" before the data directory is chosen).
  static std::filesystem::path EventsFile();
};

}  // namespace game
