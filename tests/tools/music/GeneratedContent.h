#pragma once
// Reading the music pipeline's output back for the tests: decoded tracks and charts.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tools::music::test {

/// The built-in resource folder the build generated.
std::filesystem::path ResourceDir();

struct Track {
  int rate = 0;
  int channels = 0;
  std::vector<float> mono;  ///< channels averaged
  double Seconds() const { return rate > 0 ? static_cast<double>(mono.size()) / rate : 0.0; }
};
/// Decodes an OGG file with vorbisfile; nothing when it cannot be opened.
std::optional<Track> DecodeOgg(const std::filesystem::path& path);

struct ChartNote {
  double ms = 0;
  int lane = 0;
  double holdMs = 0;
  bool player = false;
  size_t section = 0;
};
struct Chart {
  double bpm = 0;
  size_t sections = 0;
  std::vector<size_t> emptySections;
  std::vector<ChartNote> notes;  ///< sorted by time
};
/// Reads a chart file; fails the calling test (and returns nothing) when it does not parse.
std::optional<Chart> LoadChart(const std::filesystem::path& path);

}  // namespace tools::music::test
