/*
 * Filters log lines by level and hands them to a replaceable sink, or to standard error when none
 * is set. One mutex guards both the sink and the level, and all state sits in function statics, so
 * it is built on first use.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>

namespace engine::Log {
namespace {

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}
Sink& CurrentSink() {
  static Sink sink;
  return sink;
}
LogLevel& MinimumLevel() {
  static LogLevel level = LogLevel::Info;
  return level;
}

}  // namespace

std::string_view LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

// The lock is held while the sink runs and is not recursive, so a sink must not call back into
// Log.
void Write(LogLevel level, std::string_view text) {
  std::lock_guard guard(Lock());
  if (level < MinimumLevel()) return;
  if (CurrentSink()) {
    CurrentSink()(level, text);
    return;
  }
  // A string_view need not end in a null, hence the explicit lengths.
  std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(LevelName(level).size()), LevelName(level).data(),
               static_cast<int>(text.size()), text.data());
}

void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }

Sink SetSink(Sink sink) {
  std::lock_guard guard(Lock());
  Sink previous = std::move(CurrentSink());
  CurrentSink() = std::move(sink);
  return previous;
}

void SetMinimumLevel(LogLevel level) {
  std::lock_guard guard(Lock());
  MinimumLevel() = level;
}

}  // namespace engine::Log
