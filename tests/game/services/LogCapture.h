#pragma once
// Captures the log's lines with their levels while it lives.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace game::test {

struct LogCapture {
  std::vector<std::pair<engine::LogLevel, std::string>> lines;
  engine::Log::Sink previous;
  LogCapture() {
    previous = engine::Log::SetSink([this](engine::LogLevel level, std::string_view text) { lines.emplace_back(level, text); });
  }
  ~LogCapture() { engine::Log::SetSink(std::move(previous)); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  /// True when a line at `level` holds `words`.
  bool Has(engine::LogLevel level, std::string_view words) const {
    for (const auto& [at, text] : lines) {
      if (at == level && text.find(words) != std::string::npos) return true;
    }
    return false;
  }
};

}  // namespace game::test
