// Reading a chart of 20 000 notes at each difficulty, against parsing the same text into a JSON
// tree alone (the baseline, measured in the same run). Each repetition is one timed parse or read;
// prints median times and their ratio.
//   bench_chart_read [benchmark flags] [repetitions, default 15]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/ResetRegistry.h"
#include "game/content/DataManager.h"
#include "game/content/JsonSong.h"

namespace {

using Clock = std::chrono::steady_clock;

// Sections of 16 entries, the sides taking turns, notes 90 to 200 ms apart with a few holds, so
// every difficulty thins a different share.
std::string MakeChart(int notes) {
  std::mt19937 random(7);
  std::string text = R"({"song":{"song":"Bench","bpm":150,"speed":2.4,"notes":[)";
  double time = 1000;
  for (int n = 0, section = 0; n < notes; ++section) {
    text += section ? ",{" : "{";
    text += std::string("\"playerSection\":") + (section % 2 ? "true" : "false") + ",\"entries\":[";
    for (int e = 0; e < 16 && n < notes; ++e, ++n) {
      time += 90 + static_cast<int>(random() % 111);
      const int hold = random() % 8 == 0 ? 160 + static_cast<int>(random() % 400) : 0;
      text += (e ? ",[" : "[") + std::to_string(time) + "," + std::to_string(random() % 4) + "," +
              std::to_string(hold) + "]";
    }
    text += "]}";
  }
  return text + "]}}";
}

double Median(std::vector<double> times) {
  if (times.empty()) return 0;
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

template <class Work>
double TimeMs(Work work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const std::string chart = MakeChart(20000);
const char* const difficulties[] = {"-easy", "", "-hard"};
const char* const labels[] = {"easy", "normal", "hard"};

// Times of every repetition, in ms, and the notes each difficulty kept.
std::vector<double> parses;
std::vector<double> reads[3];
std::size_t kept[3] = {};

void JsonParse(benchmark::State& state) {
  for (auto _ : state) {
    const double ms = TimeMs([] {
      const auto tree = nlohmann::json::parse(chart);
      if (!tree.is_object()) std::abort();
    });
    state.SetIterationTime(ms / 1e3);
    parses.push_back(ms);
  }
}

void ReadChart(benchmark::State& state, int d) {
  for (auto _ : state) {
    engine::ResetRegistry::ResetAll();
    game::SongData song;
    song.SongID = "1002";
    song.SongName = "bench";
    song.Difficulty = difficulties[d];
    song.SongJsonName = song.SongName + song.Difficulty;
    song.SongScene = "scene1";
    std::optional<game::ChartError> error;
    const double ms = TimeMs([&] { error = game::JsonSong::ReadChartText(song, chart); });
    if (error) {
      state.SkipWithError(error->Message().c_str());
      break;
    }
    state.SetIterationTime(ms / 1e3);
    reads[d].push_back(ms);
    kept[d] = game::DataManager::SongMainDic.at(song.SongJsonName)->SongDic.size();
    state.counters["notes_kept"] = static_cast<double>(kept[d]);
    if (!parses.empty()) state.counters["x_parse"] = ms / Median(parses);
  }
}

}  // namespace

// Generated from the modules the benchmark links (vantu_link_registrations in cmake/Modules.cmake).
void vantu_register_linked_modules();

int main(int argc, char** argv) {
  vantu_register_linked_modules();
  benchmark::Initialize(&argc, argv);
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  engine::Log::SetMinimumLevel(engine::LogLevel::Error);

  auto fixed = [repetitions](benchmark::internal::Benchmark* b) {
    b->Iterations(1)->Repetitions(repetitions)->UseManualTime()->Unit(benchmark::kMillisecond);
    b->DisplayAggregatesOnly(true);
  };
  fixed(benchmark::RegisterBenchmark("json_parse/baseline", JsonParse));
  for (int d = 0; d < 3; ++d)
    fixed(benchmark::RegisterBenchmark((std::string("read/") + labels[d]).c_str(), ReadChart, d));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const double baseline = Median(parses);
  std::printf("\nchart of 20000 notes, %zu bytes, median of %d runs\n", chart.size(), repetitions);
  std::printf("%-22s %8.2f ms\n", "json parse (baseline)", baseline);
  for (int d = 0; d < 3; ++d) {
    if (reads[d].empty()) continue;
    const double ms = Median(reads[d]);
    const std::string label = std::string("read ") + labels[d];
    std::printf("%-22s %8.2f ms  %5.2fx parse  (%zu notes kept)\n", label.c_str(), ms, ms / baseline, kept[d]);
  }
  return 0;
}
