// A dense run played headless by the autoplay bot at 240 frames per second of song time: a
// generated chart of 6 000 entries over three minutes (its hard table keeps about 3 000 notes) on
// song 1002's stage with its three characters animating, with drawing off and with drawing into a
// 1080 x 1920 off-screen surface, the same drawn run with the stage switched off (the HUD-only
// frame), and an empty scene stepped the same way in the same run. Reports the mean and 99th-percentile frame times, their
// ratio to the empty scene, and heap allocations per frame after the first two seconds of song (the
// frame the run ends in builds and prints the results record: its allocations are counted apart).
// Each run is one benchmark of one iteration, its time the sum of its measured frames; they run in
// the order registered, as the empty scene steps as many frames as the run without drawing.
//
//   bench_play_dense [benchmark flags] [--drawn-seconds S]   (song seconds measured with drawing on; default 30)
#include <benchmark/benchmark.h>

#include "bench/support/HeapCounter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/audio/AudioClip.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/ResetRegistry.h"
#include "engine/platform/Resources.h"
#include "engine/core/GameObject.h"
#include "game/content/DataManager.h"
#include "game/core/RunState.h"
#include "game/flow/SoundManager.h"
#include "game/runner/PlayRunner.h"


namespace {

namespace fs = std::filesystem;
constexpr double kFrameStep = 1.0 / 240;
constexpr double kSongSeconds = 185;
constexpr double kWarmUpMs = 2000;
constexpr double kLateMs = 60000;

// 6 000 entries 30 ms apart over 180 s in 4-beat bars at 120 BPM that alternate between the
// opponent and the player, lanes in turn, a short hold now and then. The reader keeps a note and
// drops the next one when it comes within the hard table's 150 ms, so it keeps every other entry.
std::string DenseChart() {
  constexpr int kEntries = 6000, kStepMs = 30, kBarMs = 2000;
  std::vector<std::string> bars(static_cast<std::size_t>(kEntries * kStepMs / kBarMs + 1));
  for (int i = 0; i < kEntries; ++i) {
    const int t = i * kStepMs;
    const int hold = i % 50 == 0 ? 100 : 0;
    std::string& bar = bars[static_cast<std::size_t>(t / kBarMs)];
    bar += (bar.empty() ? "" : ",") + ("[" + std::to_string(t) + "," + std::to_string((i / 2) % 4) + "," +
                                       std::to_string(hold) + "]");
  }
  std::string notes;
  for (std::size_t b = 0; b < bars.size(); ++b)
    notes += (notes.empty() ? "" : ",") +
             ("{\"entries\":[" + bars[b] + "],\"playerSection\":" + (b % 2 ? "true" : "false") + "}");
  return "{\"song\":{\"song\":\"daybreak\",\"bpm\":120,\"speed\":2.6,\"notes\":[" + notes + "]}}";
}

// A resource folder that is the built one but for song 1002's hard chart.
fs::path DenseResources(const fs::path& dir) {
  const fs::path real = VANTU_RESOURCE_DIR, root = dir / "resources", song = root / "Songs" / "daybreak";
  fs::create_directories(song);
  for (const auto& entry : fs::directory_iterator(real))
    if (entry.path().filename() != "Songs") fs::create_directory_symlink(entry.path(), root / entry.path().filename());
  for (const auto& entry : fs::directory_iterator(real / "Songs" / "daybreak"))
    if (entry.path().filename() != "daybreak-hard.json")
      fs::create_symlink(entry.path(), song / entry.path().filename());
  std::ofstream(song / "daybreak-hard.json") << DenseChart();
  return root;
}

struct Figures {
  std::vector<double> frameMs;
  long allocations = 0;
  long lateAllocations = 0;  // from 60 s of song on, once the note pools have grown to the chart
  long lateFrames = 0;
  long finalFrameAllocations = 0;  // the frame the run ends in builds and prints the results record
  int notes = 0;
  std::string record;

  double Mean() const {
    double sum = 0;
    for (double f : frameMs) sum += f;
    return frameMs.empty() ? 0 : sum / static_cast<double>(frameMs.size());
  }
  double P99() const {
    std::vector<double> sorted = frameMs;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
  }
  double AllocationsPerFrame() const {
    return frameMs.empty() ? 0 : static_cast<double>(allocations) / static_cast<double>(frameMs.size());
  }
  double Seconds() const {
    double sum = 0;
    for (double f : frameMs) sum += f;
    return sum / 1000;
  }
};

Figures PlayDense(const fs::path& resources, const fs::path& data, bool draw, bool stage, double songSecondsMeasured) {
  engine::ResetRegistry::ResetAll();
  engine::Resources::SetRoot(resources);
  game::PlayOptions options;
  options.headless = true;
  options.songId = "1002";
  options.difficulty = "-hard";
  options.autoplay = true;
  options.fps = 240;
  options.dataDir = data.string();
  Figures figures;
  figures.frameMs.reserve(static_cast<std::size_t>(kSongSeconds / kFrameStep) + 4096);
  {
    game::PlayRunner runner(options);
    runner.DrawEveryFrame(draw);
    if (runner.Start() != game::PlayRunner::kPlayed) std::exit(2);
    figures.notes = static_cast<int>(game::DataManager::SongMainDic.at(runner.song()->SongJsonName)->SongDic.size());
    // The built-in track is shorter than the chart: three minutes of silence play instead.
    const auto silence = engine::AudioClip::FromSamples(
        std::vector<float>(static_cast<std::size_t>(kSongSeconds * 48000), 0.0f), 1, 48000, "silence");
    while (!game::SoundManager::instance || !game::SoundManager::instance->BgmAudio->clip()) runner.Step();
    game::SoundManager::instance->GameAudio->SetClip(silence);
    game::SoundManager::instance->BgmAudio->SetClip(silence);

    const double endMs = kWarmUpMs + songSecondsMeasured * 1000;
    while (!runner.over()) {
      // The stage is built once the run starts; the HUD-only run switches it off as it appears.
      if (engine::GameObject* built = game::RunState::CurModeScene.Get(); !stage && built && built->activeSelf())
        built->SetActive(false);
      const bool measured = game::SoundManager::SongTimeMs() >= kWarmUpMs && game::SoundManager::SongTimeMs() < endMs;
      const long allocationsBefore = bench::HeapAllocations();
      const auto start = std::chrono::steady_clock::now();
      runner.Step();
      const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      if (runner.over()) {
        figures.finalFrameAllocations = bench::HeapAllocations() - allocationsBefore;
        break;
      }
      if (!measured) continue;
      figures.frameMs.push_back(ms);
      figures.allocations += bench::HeapAllocations() - allocationsBefore;
      if (game::SoundManager::SongTimeMs() >= kLateMs) {
        figures.lateAllocations += bench::HeapAllocations() - allocationsBefore;
        ++figures.lateFrames;
      }
      if (draw && game::SoundManager::SongTimeMs() >= endMs) break;
    }
    if (runner.record()) figures.record = runner.record()->ToJson();
  }
  engine::ResetRegistry::ResetAll();
  return figures;
}

Figures EmptyScene(int frames) {
  engine::ResetRegistry::ResetAll();
  Figures figures;
  figures.frameMs.reserve(static_cast<std::size_t>(frames));
  engine::HeadlessDriver driver(engine::HeadlessDriver::Options{kFrameStep});
  driver.Step(240);
  for (int i = 0; i < frames; ++i) {
    const long allocationsBefore = bench::HeapAllocations();
    const auto start = std::chrono::steady_clock::now();
    driver.Step();
    figures.frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    figures.allocations += bench::HeapAllocations() - allocationsBefore;
  }
  engine::ResetRegistry::ResetAll();
  return figures;
}

fs::path resources;
fs::path dir;
double drawnSeconds = 30;
Figures offFigures, drawnFigures, hudFigures, emptyFigures;

void Report(benchmark::State& state, const Figures& f) {
  state.counters["frames"] = static_cast<double>(f.frameMs.size());
  state.counters["mean_ms"] = f.Mean();
  state.counters["p99_ms"] = f.P99();
  state.counters["allocs_per_frame"] = f.AllocationsPerFrame();
  if (f.lateFrames > 0) state.counters["allocs_after_60s"] = static_cast<double>(f.lateAllocations);
  state.counters["allocs_final_frame"] = static_cast<double>(f.finalFrameAllocations);
  if (f.notes > 0) state.counters["notes"] = f.notes;
}

void DenseOff(benchmark::State& state) {
  for (auto _ : state) {
    offFigures = PlayDense(resources, dir / "data-off", false, true, kSongSeconds);
    state.SetIterationTime(offFigures.Seconds());
  }
  Report(state, offFigures);
}

void DenseDrawn(benchmark::State& state) {
  for (auto _ : state) {
    drawnFigures = PlayDense(resources, dir / "data-drawn", true, true, drawnSeconds);
    state.SetIterationTime(drawnFigures.Seconds());
  }
  Report(state, drawnFigures);
}

void DenseHudOnly(benchmark::State& state) {
  for (auto _ : state) {
    hudFigures = PlayDense(resources, dir / "data-hud", true, false, drawnSeconds);
    state.SetIterationTime(hudFigures.Seconds());
  }
  Report(state, hudFigures);
}

// As many frames as the run without drawing measured, or the song's length should it not have run.
void Empty(benchmark::State& state) {
  const auto frames = offFigures.frameMs.empty() ? static_cast<int>((kSongSeconds - kWarmUpMs / 1000) / kFrameStep)
                                                 : static_cast<int>(offFigures.frameMs.size());
  for (auto _ : state) {
    emptyFigures = EmptyScene(frames);
    state.SetIterationTime(emptyFigures.Seconds());
  }
  Report(state, emptyFigures);
  for (const auto& [name, f] : {std::pair{"off", &offFigures}, std::pair{"drawn", &drawnFigures}}) {
    if (f->frameMs.empty()) continue;
    state.counters[std::string(name) + "_x_mean"] = f->Mean() / emptyFigures.Mean();
    state.counters[std::string(name) + "_x_p99"] = f->P99() / emptyFigures.P99();
  }
}

void Print(const char* name, const Figures& f, const Figures& empty) {
  std::printf("%-32s frames %6zu  mean %8.4f ms  p99 %8.4f ms  x empty: mean %7.1f  p99 %7.1f  allocations/frame %.3f",
              name, f.frameMs.size(), f.Mean(), f.P99(), f.Mean() / empty.Mean(), f.P99() / empty.P99(),
              f.AllocationsPerFrame());
  if (f.lateFrames > 0) std::printf("  (after 60 s: %ld in %ld frames)", f.lateAllocations, f.lateFrames);
  if (f.finalFrameAllocations > 0) std::printf("  (final frame, results record: %ld)", f.finalFrameAllocations);
  std::printf("\n");
}

}  // namespace

// Generated from the modules the benchmark links (vantu_link_registrations in cmake/Modules.cmake).
void vantu_register_linked_modules();

int main(int argc, char** argv) {
  vantu_register_linked_modules();
  benchmark::Initialize(&argc, argv);
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--drawn-seconds") drawnSeconds = std::atof(argv[i + 1]);
  dir = fs::temp_directory_path() / ("vantu-play-dense-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  resources = DenseResources(dir);

  for (auto* b : {benchmark::RegisterBenchmark("dense_run/drawing_off", DenseOff),
                  benchmark::RegisterBenchmark("dense_run/offscreen_1080x1920", DenseDrawn),
                  benchmark::RegisterBenchmark("dense_run/offscreen_1080x1920_hud_only", DenseHudOnly),
                  benchmark::RegisterBenchmark("empty_scene/baseline", Empty)})
    b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(dir);

  std::printf("\ndense chart: %d notes in the hard table; 240 frames per second of song time\n", offFigures.notes);
  std::printf("record (drawing off): %s\n", offFigures.record.c_str());
  if (emptyFigures.frameMs.empty()) return 0;
  Print("empty scene", emptyFigures, emptyFigures);
  if (!offFigures.frameMs.empty()) Print("dense run, drawing off", offFigures, emptyFigures);
  if (!drawnFigures.frameMs.empty()) Print("dense run, off-screen 1080x1920", drawnFigures, emptyFigures);
  if (!hudFigures.frameMs.empty()) Print("dense run, off-screen, HUD only", hudFigures, emptyFigures);
  if (!drawnFigures.frameMs.empty() && !hudFigures.frameMs.empty())
    std::printf("stage drawn / HUD only: mean x %.2f  p99 x %.2f\n", drawnFigures.Mean() / hudFigures.Mean(),
                drawnFigures.P99() / hudFigures.P99());
  return 0;
}
