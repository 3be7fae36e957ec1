// The master bus: what the built-in songs' two tracks add up to and what the mixer hands the
// device, and the cost per 480-frame buffer of the limiter against cutting the sum at full scale
// (the baseline, measured in the same run on the same buffers).
//   bench_audio_mixer [benchmark flags]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/HeapCounter.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/PeakLimiter.h"
#include "engine/audio/Voice.h"

namespace {

constexpr int kBuffer = 480;
const char* const kSongs[] = {"tutorial", "daybreak", "neonrun"};

double Decibels(double level) { return 20.0 * std::log10(std::max(level, 1e-12)); }

struct Song {
  std::string name;
  std::shared_ptr<const engine::AudioClip> instrumental;
  std::shared_ptr<const engine::AudioClip> vocals;
  std::vector<float> sum;  // the two tracks added, as the mixer adds them
};

std::vector<Song> LoadSongs() {
  std::vector<Song> songs;
  for (const char* name : kSongs) {
    Song song{name, engine::LoadClip(std::string("Songs/") + name + "/Instrumental"),
              engine::LoadClip(std::string("Songs/") + name + "/Vocals"), {}};
    if (!song.instrumental || !song.vocals) continue;
    const int64_t frames = std::max(song.instrumental->samples(), song.vocals->samples());
    song.sum.assign(static_cast<size_t>(frames) * 2, 0.0f);
    for (const auto* clip : {song.instrumental.get(), song.vocals.get()}) {
      for (int64_t i = 0; i < clip->samples() * 2; ++i) song.sum[static_cast<size_t>(i)] += clip->data()[i];
    }
    songs.push_back(std::move(song));
  }
  return songs;
}

// Plays a song's two tracks through a mixer to the end and prints what reaches the device.
void PrintSong(const Song& song) {
  engine::AudioMixer mixer;
  engine::Voice instrumental(mixer), vocals(mixer);
  instrumental.SetClip(song.instrumental);
  vocals.SetClip(song.vocals);
  instrumental.Play();
  vocals.Play();
  std::vector<float> out(song.sum.size());
  const int frames = static_cast<int>(song.sum.size() / 2);
  for (int at = 0; at < frames; at += kBuffer) mixer.Mix(out.data() + 2 * at, std::min(kBuffer, frames - at), 0);
  float sumPeak = 0, outPeak = 0;
  long overFullScale = 0, atCeiling = 0;
  double lowestGain = 1;
  for (size_t i = 0; i < out.size(); ++i) {
    sumPeak = std::max(sumPeak, std::abs(song.sum[i]));
    outPeak = std::max(outPeak, std::abs(out[i]));
    if (std::abs(song.sum[i]) > 1.0f) ++overFullScale;
    if (std::abs(out[i]) >= engine::PeakLimiter::kCeiling * 0.9999f) ++atCeiling;
    if (std::abs(song.sum[i]) > 0.05f) lowestGain = std::min(lowestGain, double(out[i]) / song.sum[i]);
  }
  std::printf("%-9s %6.1f s  sum peak %+5.2f dBFS, %6ld samples over full scale | out peak %+5.2f dBFS, "
              "%5ld samples at the ceiling, deepest gain %+5.2f dB\n",
              song.name.c_str(), frames / 48000.0, Decibels(sumPeak), overFullScale, Decibels(outPeak), atCeiling,
              Decibels(lowestGain));
}

// One buffer of the loudest song at a time, walking through it, limited or cut in place.
template <class Bus>
void BusCost(benchmark::State& state, const Song* song, Bus bus) {
  std::vector<float> buffer(kBuffer * 2);
  const size_t buffers = song->sum.size() / buffer.size();
  size_t at = 0;
  for (auto _ : state) {
    std::copy_n(song->sum.begin() + static_cast<ptrdiff_t>(at * buffer.size()), buffer.size(), buffer.begin());
    bus(buffer.data());
    benchmark::DoNotOptimize(buffer.data());
    at = (at + 1) % buffers;
  }
  state.counters["ns_per_buffer"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

// Generated from the modules the benchmark links (vantu_link_registrations in cmake/Modules.cmake).
void vantu_register_linked_modules();

int main(int argc, char** argv) {
  vantu_register_linked_modules();
  benchmark::Initialize(&argc, argv);
  const std::vector<Song> songs = LoadSongs();
  if (songs.empty()) {
    std::fprintf(stderr, "bench_audio_mixer: the built-in songs are missing (build the content first)\n");
    return 1;
  }
  const Song* loudest = &songs[0];
  for (const Song& song : songs) {
    if (*std::max_element(song.sum.begin(), song.sum.end()) > *std::max_element(loudest->sum.begin(), loudest->sum.end()))
      loudest = &song;
  }

  engine::PeakLimiter limiter;
  benchmark::RegisterBenchmark("bus/cut_at_full_scale", [loudest](benchmark::State& state) {
    BusCost(state, loudest, [](float* pcm) {
      for (int i = 0; i < kBuffer * 2; ++i) pcm[i] = std::clamp(pcm[i], -1.0f, 1.0f);
    });
  });
  benchmark::RegisterBenchmark("bus/limiter", [loudest, &limiter](benchmark::State& state) {
    BusCost(state, loudest, [&limiter](float* pcm) { limiter.Process(pcm, kBuffer); });
  });
  // The whole mix of one buffer, two voices and the limiter, for scale; it must allocate nothing.
  benchmark::RegisterBenchmark("mix/two_voices", [loudest](benchmark::State& state) {
    engine::AudioMixer mixer;
    engine::Voice instrumental(mixer), vocals(mixer);
    instrumental.SetClip(loudest->instrumental);
    vocals.SetClip(loudest->vocals);
    instrumental.SetLoop(true);
    vocals.SetLoop(true);
    instrumental.Play();
    vocals.Play();
    std::vector<float> out(kBuffer * 2);
    const long before = bench::HeapAllocations();
    for (auto _ : state) {
      mixer.Mix(out.data(), kBuffer, 0);
      benchmark::DoNotOptimize(out.data());
    }
    state.counters["allocs_per_buffer"] =
        static_cast<double>(bench::HeapAllocations() - before) / static_cast<double>(state.iterations());
  });
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\nBuilt-in songs, instrumental + vocals at full volume, through the mixer (ceiling %+.2f dBFS):\n",
              Decibels(engine::PeakLimiter::kCeiling));
  for (const Song& song : songs) PrintSong(song);
  std::printf("bus benchmarks run on buffers of %s\n", loudest->name.c_str());
  return 0;
}
