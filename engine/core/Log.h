#pragma once
// The engine's log: plain text lines at three levels, written to standard error by default.
#include <functional>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

namespace Log {

/// Writes one line at the information level. Safe from any thread.
void Info(std::string_view text);
/// Writes one line at the warning level ("Failed to load AssetBundle: name").
void Warning(std::string_view text);
/// Writes one line at the error level ("Network connection error: text").
void Error(std::string_view text);
/// Writes one line at the given level.
void Write(LogLevel level, std::string_view text);

/// Where lines go; the sink is called under the log's lock, one line at a time.
using Sink = std::function<void(LogLevel, std::string_view)>;
/// Replaces the sink (an empty sink restores standard error) and returns the previous one.
Sink SetSink(Sink sink);
/// Lines below this level are dropped (default: Info, everything is written).
void SetMinimumLevel(LogLevel level);

/// The word a level is written with: "info", "warning" or "error".
std::string_view LevelName(LogLevel level);

}  // namespace Log
}  // namespace engine
