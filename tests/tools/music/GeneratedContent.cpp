/*
 * Turns built OGG tracks and JSON charts into plain values that tests can measure. Both loaders
 * return nothing on failure, but a chart that fails to load also records a test failure with the
 * reason, while a failed decode is silent, so its caller has to assert on the result.
 */
#include "tests/tools/music/GeneratedContent.h"

#include "tools/common/Files.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>

namespace tools::music::test {

std::filesystem::path ResourceDir() { return VANTU_RESOURCE_DIR; }

std::optional<Track> DecodeOgg(const std::filesystem::path& path) {
  OggVorbis_File file;
  if (ov_fopen(path.c_str(), &file) != 0) return std::nullopt;
  const vorbis_info* info = ov_info(&file, -1);
  // Rate and channel count are copied here because info belongs to the decoder and is gone after
  // ov_clear.
  Track track{static_cast<int>(info->rate), info->channels, {}};
  int section = 0;
  float** pcm = nullptr;
  long frames = 0;
  // Zero means the end and a negative value an error. Both leave the loop, and the sign is checked
  // once the decoder is cleared.
  while ((frames = ov_read_float(&file, &pcm, 4096, &section)) > 0) {
    for (long i = 0; i < frames; ++i) {
      float sum = 0;
      for (int c = 0; c < track.channels; ++c) sum += pcm[c][i];
      track.mono.push_back(sum / static_cast<float>(track.channels));
    }
  }
  ov_clear(&file);
  if (frames < 0) return std::nullopt;
  return track;
}

std::optional<Chart> LoadChart(const std::filesystem::path& path) {
  std::string error;
  const auto json = tools::ReadJsonFile(path, error);
  if (!json) {
    ADD_FAILURE() << error;
    return std::nullopt;
  }
  Chart chart;
  try {
    const auto& song = json->at("song");
    chart.bpm = song.at("bpm").get<double>();
    const auto& sections = song.at("notes");
    chart.sections = sections.size();
    for (size_t s = 0; s < sections.size(); ++s) {
      const auto& entries = sections[s].at("entries");
      if (entries.empty()) chart.emptySections.push_back(s);
      const bool player = sections[s].at("playerSection").get<bool>();
      for (const auto& entry : entries)
        chart.notes.push_back({entry.at(0).get<double>(), entry.at(1).get<int>(), entry.at(2).get<double>(), player, s});
    }
  } catch (const nlohmann::json::exception& e) {
    ADD_FAILURE() << path << ": " << e.what();
    return std::nullopt;
  }
  // The sort is stable, so notes at the same time keep their file order.
  std::stable_sort(chart.notes.begin(), chart.notes.end(),
                   [](const ChartNote& a, const ChartNote& b) { return a.ms < b.ms; });
  return chart;
}

}  // namespace tools::music::test
