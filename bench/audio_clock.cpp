// The song clock under a frame loop: how far each frame's clock step strays from the frame step,
// on the headless virtual device and on SDL's dummy driver (its own audio thread, in real time).
// A buffer-granular clock (the frames handed to the device, 480 at a time) is measured in the same
// run as the baseline that extrapolation between callbacks improves on. Each device and frame rate
// is one benchmark of one iteration, a fixed run of song clock (the virtual device runs faster than
// real time; its wall seconds are the frames' own).
//   bench_audio_clock [benchmark flags] [seconds per run, default 10]
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/SdlAudioDevice.h"
#include "engine/audio/VirtualAudioDevice.h"
#include "engine/audio/Voice.h"

namespace {

using engine::kMixRate;

// Errors of (clock step − frame step) over a run, in seconds.
struct Deviation {
  double sum = 0;
  double sumSquares = 0;
  double maxAbs = 0;
  long samples = 0;
  long backwards = 0;
  void Add(double clockStep, double frameStep) {
    const double error = clockStep - frameStep;
    sum += error;
    sumSquares += error * error;
    maxAbs = std::max(maxAbs, std::abs(error));
    if (clockStep < 0) ++backwards;
    ++samples;
  }
  double Rms() const { return samples > 0 ? std::sqrt(sumSquares / static_cast<double>(samples)) : 0; }
  /// The steady part of the error: a device that consumes frames slower than the wall clock.
  double Mean() const { return samples > 0 ? sum / static_cast<double>(samples) : 0; }
};

struct Run {
  Deviation clock;
  Deviation baseline;
  double clockSeconds = 0;
  double wallSeconds = 0;
};

double BufferGranular(int64_t frames, int buffer) {
  return static_cast<double>(frames / buffer * buffer) / kMixRate;
}

// Every run's figures in the order run, for the table printed after the run.
struct Result {
  const char* device;
  int fps;
  Run run;
};
std::vector<Result> results;

void Print(const char* device, int fps, const Run& run) {
  // Below a microsecond the clock is exact up to rounding, and a ratio says nothing.
  const std::string ratio =
      run.clock.Rms() > 1e-6 ? std::to_string(std::lround(run.baseline.Rms() / run.clock.Rms())) + "x" : "exact";
  std::printf("%-8s %4d  %8.4f %8.4f %8.4f  %8.4f %8.4f  %7s  %5ld  %8.3f %8.3f\n", device, fps,
              run.clock.Rms() * 1e3, run.clock.Mean() * 1e3, run.clock.maxAbs * 1e3, run.baseline.Rms() * 1e3, run.baseline.maxAbs * 1e3, ratio.c_str(),
              run.clock.backwards, run.clockSeconds, run.wallSeconds);
}

Run OnVirtualDevice(const std::shared_ptr<const engine::AudioClip>& clip, int fps, double seconds) {
  engine::AudioMixer mixer;
  engine::VirtualAudioDevice device(mixer);
  engine::Voice voice(mixer);
  voice.SetClip(clip);
  voice.Play();
  const double step = 1.0 / fps;
  Run run;
  double previous = voice.time();
  double previousBaseline = 0;
  const long frames = std::lround(seconds * fps);
  for (long i = 0; i < frames; ++i) {
    device.Advance(step);
    const double now = voice.time();
    const double baseline = BufferGranular(voice.timeSamples(), engine::SdlAudioDevice::kDefaultBufferFrames);
    run.clock.Add(now - previous, step);
    run.baseline.Add(baseline - previousBaseline, step);
    previous = now;
    previousBaseline = baseline;
  }
  run.clockSeconds = previous;
  run.wallSeconds = static_cast<double>(frames) * step;
  return run;
}

Run OnSdlDummy(const std::shared_ptr<const engine::AudioClip>& clip, int fps, double seconds) {
  using Clock = std::chrono::steady_clock;
  engine::AudioMixer mixer;
  engine::Voice voice(mixer);
  voice.SetClip(clip);
  engine::SdlAudioDevice device(mixer);
  Run run;
  if (!device.Open()) return run;
  voice.Play();
  // Start on the first frame at which the clock moves, as a run starts on its first heard frame.
  while (voice.time() == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
  const auto frameStep = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
  const int buffer = device.bufferFrames();
  auto start = Clock::now();
  auto previousWall = start;
  double previous = voice.time();
  double firstClock = previous;
  double previousBaseline = BufferGranular(voice.timeSamples(), buffer);
  const long frames = std::lround(seconds * fps);
  for (long i = 1; i <= frames; ++i) {
    std::this_thread::sleep_until(start + i * frameStep);
    const auto wall = Clock::now();
    const double now = voice.time();
    const double baseline = BufferGranular(voice.timeSamples(), buffer);
    const double wallStep = std::chrono::duration<double>(wall - previousWall).count();
    run.clock.Add(now - previous, wallStep);
    run.baseline.Add(baseline - previousBaseline, wallStep);
    previous = now;
    previousBaseline = baseline;
    previousWall = wall;
  }
  run.clockSeconds = previous - firstClock;
  run.wallSeconds = std::chrono::duration<double>(previousWall - start).count();
  device.Close();
  return run;
}

using RunOn = Run (*)(const std::shared_ptr<const engine::AudioClip>&, int, double);

void Register(const char* device, RunOn runOn, int fps, std::shared_ptr<const engine::AudioClip> clip, double seconds) {
  const std::string name = std::string(device) + "/" + std::to_string(fps) + "fps";
  benchmark::RegisterBenchmark(name.c_str(),
                               [=](benchmark::State& state) {
                                 Run run;
                                 for (auto _ : state) run = runOn(clip, fps, seconds);
                                 if (run.clock.samples == 0) state.SkipWithError("the audio device did not open");
                                 results.push_back({device, fps, run});
                                 state.counters["rms_ms"] = run.clock.Rms() * 1e3;
                                 state.counters["mean_ms"] = run.clock.Mean() * 1e3;
                                 state.counters["max_ms"] = run.clock.maxAbs * 1e3;
                                 state.counters["base_rms_ms"] = run.baseline.Rms() * 1e3;
                                 state.counters["base_max_ms"] = run.baseline.maxAbs * 1e3;
                                 if (run.clock.Rms() > 1e-6) state.counters["base/rms"] = run.baseline.Rms() / run.clock.Rms();
                                 state.counters["went_back"] = static_cast<double>(run.clock.backwards);
                                 state.counters["clock_s"] = run.clockSeconds;
                                 state.counters["wall_s"] = run.wallSeconds;
                               })
      ->Iterations(1)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

// Generated from the modules the benchmark links (vantu_link_registrations in cmake/Modules.cmake).
void vantu_register_linked_modules();

int main(int argc, char** argv) {
  vantu_register_linked_modules();
  benchmark::Initialize(&argc, argv);
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  if (!(seconds > 0)) {
    std::fprintf(stderr, "usage: bench_audio_clock [benchmark flags] [seconds per run > 0]\n");
    return 1;
  }
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const auto frames = static_cast<size_t>((seconds + 2) * kMixRate);
  const auto clip = engine::AudioClip::FromSamples(std::vector<float>(frames, 0.0f), 1, kMixRate, "silence");

  for (int fps : {60, 240}) Register("virtual", OnVirtualDevice, fps, clip, seconds);
  for (int fps : {60, 240}) Register("dummy", OnSdlDummy, fps, clip, seconds);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\nsong clock vs frame step, %.0f s per run; ms; baseline = buffer-granular clock (480 frames)\n", seconds);
  std::printf("%-8s %4s  %8s %8s %8s  %8s %8s  %7s  %5s  %8s %8s\n", "device", "fps", "rms", "mean", "max", "base rms",
              "base max",
              "ratio", "back", "clock s", "wall s");
  for (const Result& r : results) Print(r.device, r.fps, r.run);
  return 0;
}
