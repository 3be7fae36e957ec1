/*
 * Swaps in a sink that records level and text, then checks what arrives before and after the
 * minimum level is raised. The earlier sink is kept so it can be put back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"

using engine::LogLevel;

TEST(Log, SendsEachLineToTheSinkWithItsLevelAndDropsLinesBelowTheMinimum) {
  std::vector<std::pair<LogLevel, std::string>> lines;
  auto previous = engine::Log::SetSink([&](LogLevel level, std::string_view text) { lines.emplace_back(level, text); });
  engine::Log::Info("a");
  engine::Log::Warning("Failed to load AssetBundle: x");
  engine::Log::SetMinimumLevel(LogLevel::Error);
  engine::Log::Warning("dropped");
  engine::Log::Error("c");
  engine::Log::SetMinimumLevel(LogLevel::Info);
  // The sink holds a reference to the local vector, so it is put back before the first ASSERT,
  // which could leave the test early.
  engine::Log::SetSink(std::move(previous));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (std::pair<LogLevel, std::string>{LogLevel::Info, "a"}));
  EXPECT_EQ(lines[1].first, LogLevel::Warning);
  EXPECT_EQ(lines[2], (std::pair<LogLevel, std::string>{LogLevel::Error, "c"}));
}
