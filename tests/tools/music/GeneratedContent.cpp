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
  Track track{static_cast<int>(info->rate), info->channels, {}};
  int section = 0;
  float** pcm = nullptr;
  long frames = 0;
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

std::vector<double> DetectOnsets(const Track& track) {
  const size_t frame = static_cast<size_t>(track.rate / 1000);  // 1 ms
  float peak = 0;
  for (const float s : track.mono) peak = std::max(peak, std::fabs(s));
  const float on = 0.12f * peak, off = 0.03f * peak;
  std::vector<double> onsets;
  int quietFrames = 10;  // the track starts in silence
  bool armed = true;
  for (size_t start = 0; start + frame <= track.mono.size(); start += frame) {
    float level = 0;
    size_t firstLoud = start;
    for (size_t i = start; i < start + frame; ++i) {
      const float a = std::fabs(track.mono[i]);
      if (a >= on && level < on) firstLoud = i;
      level = std::max(level, a);
    }
    if (level < off) {
      if (++quietFrames >= 10) armed = true;
      continue;
    }
    quietFrames = 0;
    if (level >= on && armed) {
      onsets.push_back(static_cast<double>(firstLoud) * 1000.0 / track.rate);
      armed = false;
    }
  }
  return onsets;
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
  std::stable_sort(chart.notes.begin(), chart.notes.end(),
                   [](const ChartNote& a, const ChartNote& b) { return a.ms < b.ms; });
  return chart;
}

}  // namespace tools::music::test
