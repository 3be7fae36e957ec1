// Start-up and loading costs of the game as a whole process: `vantu` is started afresh for every
// run with VANTU_FRAME_TRACE naming a file (engine/core/FrameTrace.h), and the trace is read
// against the moment just before the start. Per scenario it reports the time from the start to the
// first frame (and, in a window, to the first frame presented), the longest frame and how many
// frames took longer than 50 ms, and the process's peak memory; after the runs it prints where the
// longest frames of the last run went and what ran before its first frame.
//
//   play-headless   vantu play --headless --autoplay, to the results (the whole song)
//   play-window     vantu play in a window (SDL_VIDEODRIVER=dummy unless DISPLAY is set), stopped
//                   --window-seconds after the start (past the loading frame and the countdown)
//   menu-window     plain vantu in a window, stopped --window-seconds after the start; its first
//                   presented frame is the start-up scene's, "menu" the first frame of the menu scene
//
// The deliberate waits (routine waits of half a second and more: the loading panel's) are listed
// apart, with their length.
//
//   bench_cold_start [benchmark flags] [--runs N] [--song ID] [--window-seconds S] [--only NAME]
//                    [--vantu PATH] [--data-dir DIR] [--keep-trace FILE]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

#ifndef VANTU_BINARY
#define VANTU_BINARY "vantu"
#define VANTU_BUNDLE_CACHE_DIR "data/abBundle2"
#endif

namespace {

namespace fs = std::filesystem;

struct Options {
  int runs = 5;
  std::string song = "1002";
  double windowSeconds = 8;
  std::string only;
  std::string vantu = VANTU_BINARY;
  std::string dataDir;  // default: a copy of the build's bundle cache, made once
  std::string keepTrace;
};

struct Frame {
  long index;
  double begin, end;  // ms after the process start
  double ms() const { return end - begin; }
};
struct Span {
  long frame;
  std::string name, detail;
  double begin, end;
  double ms() const { return end - begin; }
};
struct Mark {
  long frame;
  std::string name, detail;
  double at;
};

struct Trace {
  std::vector<Frame> frames;
  std::vector<Span> spans;
  std::vector<Mark> marks;
  long peakKiB = 0;
  int status = 0;

  std::optional<double> FirstMark(const std::string& name, const std::string& detail = {}) const {
    for (const Mark& m : marks)
      if (m.name == name && (detail.empty() || m.detail == detail)) return m.at;
    return std::nullopt;
  }
  std::optional<double> FirstSpanEnd(const std::string& name, const std::string& detail) const {
    for (const Span& s : spans)
      if (s.name == name && s.detail == detail) return s.end;
    return std::nullopt;
  }
  // The first frame that ends after `at`.
  std::optional<double> FrameEndAfter(double at) const {
    for (const Frame& f : frames)
      if (f.end >= at) return f.end;
    return std::nullopt;
  }
};

// Reads the trace written by a run started at `zeroNs` on the monotonic clock.
Trace ReadTrace(const fs::path& file, long long zeroNs) {
  Trace trace;
  std::ifstream in(file);
  std::string line;
  auto ms = [zeroNs](long long ns) { return static_cast<double>(ns - zeroNs) / 1e6; };
  while (std::getline(in, line)) {
    std::istringstream words(line);
    char kind = 0;
    long frame = 0;
    words >> kind >> frame;
    std::string name, detail;
    long long a = 0, b = 0;
    if (kind == 'F') {
      words >> a >> b;
      if (words) trace.frames.push_back({frame, ms(a), ms(b)});
      continue;
    }
    words >> name >> a;
    if (kind == 'S') words >> b;
    if (!words) continue;  // a line cut short by the stop
    std::getline(words >> std::ws, detail);
    if (kind == 'S') trace.spans.push_back({frame, name, detail, ms(a), ms(b)});
    if (kind == 'M') trace.marks.push_back({frame, name, detail, ms(a)});
  }
  return trace;
}

long long MonotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct Scenario {
  std::string name;
  std::vector<std::string> args;
  bool window;
  bool stopEarly;          // stopped after --window-seconds; else run to its exit
  std::string stopScene;   // stopped one second after this scene is built, when it is
  std::vector<std::string> warmUp;  // run once before the measured runs (headless, to the stop scene)
};

// True once the trace holds a frame that ends a second after the scene `name` was built.
bool PastScene(const fs::path& traceFile, const std::string& name) {
  std::ifstream in(traceFile);
  std::string line;
  long long built = 0;
  while (std::getline(in, line)) {
    if (built == 0 && line.starts_with("S ") && line.find(" scene ") != std::string::npos &&
        line.ends_with(" " + name)) {
      std::istringstream words(line);
      std::string kind, frame, span;
      long long begin = 0;
      words >> kind >> frame >> span >> begin >> built;
    } else if (built != 0 && line.starts_with("F ")) {
      std::istringstream words(line);
      std::string kind, frame;
      long long begin = 0, end = 0;
      words >> kind >> frame >> begin >> end;
      if (end - built > 1'000'000'000LL) return true;
    }
  }
  return false;
}

// Runs one scenario once; the trace and the peak memory of the process.
std::optional<Trace> RunOnce(const Options& o, const Scenario& scenario, const fs::path& traceFile) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    if (!entry.starts_with("VANTU_FRAME_TRACE=")) env.emplace_back(entry);
  }
  env.push_back("VANTU_FRAME_TRACE=" + traceFile.string());
  if (scenario.window && std::getenv("DISPLAY") == nullptr && std::getenv("SDL_VIDEODRIVER") == nullptr)
    env.emplace_back("SDL_VIDEODRIVER=dummy");
  std::vector<char*> envp, argv;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = scenario.args;
  args.insert(args.begin(), o.vantu);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  fs::remove(traceFile);
  pid_t pid = 0;
  const long long zero = MonotonicNs();
  const int spawned = posix_spawn(&pid, o.vantu.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    std::fprintf(stderr, "bench_cold_start: cannot start %s: %s\n", o.vantu.c_str(), std::strerror(spawned));
    return std::nullopt;
  }
  int status = 0;
  rusage usage{};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(o.windowSeconds);
  auto nextLook = std::chrono::steady_clock::now();
  for (;;) {
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    bool stop = scenario.stopEarly && std::chrono::steady_clock::now() >= deadline;
    if (!stop && !scenario.stopScene.empty() && std::chrono::steady_clock::now() >= nextLook) {
      stop = PastScene(traceFile, scenario.stopScene);
      nextLook = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    }
    if (stop) {
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      status = 0;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  Trace trace = ReadTrace(traceFile, zero);
  trace.peakKiB = usage.ru_maxrss;
  trace.status = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
  return trace;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One scenario's figures over its runs; the last run's trace is kept for the breakdown.
struct Figures {
  std::map<std::string, std::vector<double>> values;  // name -> one value per run
  Trace last;
};

void Collect(const Scenario& scenario, const Trace& t, Figures& into) {
  auto put = [&into](const std::string& name, std::optional<double> value) {
    if (value) into.values[name].push_back(*value);
  };
  if (!t.frames.empty()) put("first_frame_ms", t.frames.front().end);
  if (scenario.window) put("first_present_ms", t.FirstMark("present"));
  if (const auto menu = t.FirstSpanEnd("scene", "Menu")) put("menu_frame_ms", t.FrameEndAfter(*menu));
  // The frames from the first on; the first frame itself is the start-up's.
  double longest = 0, over50 = 0;
  for (size_t i = 1; i < t.frames.size(); ++i) {
    longest = std::max(longest, t.frames[i].ms());
    if (t.frames[i].ms() > 50) ++over50;
  }
  put("longest_frame_ms", longest);
  put("frames_over_50ms", over50);
  put("peak_MiB", static_cast<double>(t.peakKiB) / 1024.0);
  double waits = 0;
  for (const Mark& m : t.marks)
    if (m.name == "wait") waits += std::atof(m.detail.c_str()) * 1000;
  put("deliberate_waits_ms", waits);
  into.last = t;
}

// Sums the spans of one frame (or of the start-up before the first frame) by name.
void PrintSpans(const Trace& t, long frame, double floorMs) {
  struct Sum {
    double ms = 0;
    int count = 0;
    std::string example;
  };
  std::map<std::string, Sum> sums;
  for (const Span& s : t.spans) {
    if (s.frame != frame) continue;
    Sum& sum = sums[s.name];
    sum.ms += s.ms();
    ++sum.count;
    if (sum.example.empty()) sum.example = s.detail;
  }
  std::vector<std::pair<std::string, Sum>> sorted(sums.begin(), sums.end());
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second.ms > b.second.ms; });
  for (const auto& [name, sum] : sorted) {
    if (sum.ms < floorMs) continue;
    std::printf("      %-18s %8.1f ms  x%-4d %s\n", name.c_str(), sum.ms, sum.count, sum.example.c_str());
  }
}

void PrintBreakdown(const Scenario& scenario, const Trace& t) {
  std::printf("\n%s, last run: %zu frames traced, exit %d\n", scenario.name.c_str(), t.frames.size(), t.status);
  if (t.frames.empty()) return;
  std::printf("  start-up to the end of frame 0: %.1f ms; spans that ran before it ended (>= 0.5 ms):\n",
              t.frames.front().end);
  PrintSpans(t, 0, 0.5);
  std::vector<Frame> longest(t.frames.begin() + 1, t.frames.end());
  std::sort(longest.begin(), longest.end(), [](const Frame& a, const Frame& b) { return a.ms() > b.ms(); });
  if (longest.size() > 6) longest.resize(6);
  std::printf("  longest frames after the first:\n");
  for (const Frame& f : longest) {
    std::printf("    frame %ld at %.0f ms: %.1f ms\n", f.index, f.begin, f.ms());
    PrintSpans(t, f.index, 1.0);
  }
  for (const Mark& m : t.marks)
    if (m.name == "wait") std::printf("  deliberate wait from %.0f ms: %s s\n", m.at, m.detail.c_str());
}

// The build's bundle cache copied into a fresh data directory, so runs start on a warm cache
// without writing into the build.
std::string PrepareDataDir() {
  const fs::path dir = fs::temp_directory_path() / ("vantu-cold-start-" + std::to_string(getpid()));
  std::error_code error;
  fs::create_directories(dir, error);
  fs::copy(VANTU_BUNDLE_CACHE_DIR, dir / "abBundle2", fs::copy_options::recursive | fs::copy_options::skip_existing,
           error);
  if (error) std::fprintf(stderr, "bench_cold_start: the bundle cache was not copied: %s\n", error.message().c_str());
  return dir.string();
}

bool ParseArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (arg == "--runs" && (v = value())) o.runs = std::max(1, std::atoi(v));
    else if (arg == "--song" && (v = value())) o.song = v;
    else if (arg == "--window-seconds" && (v = value())) o.windowSeconds = std::atof(v);
    else if (arg == "--only" && (v = value())) o.only = v;
    else if (arg == "--vantu" && (v = value())) o.vantu = v;
    else if (arg == "--data-dir" && (v = value())) o.dataDir = v;
    else if (arg == "--keep-trace" && (v = value())) o.keepTrace = v;
    else {
      std::fprintf(stderr,
                   "usage: bench_cold_start [benchmark flags] [--runs N] [--song ID] [--window-seconds S] "
                   "[--only NAME] [--vantu PATH] [--data-dir DIR] [--keep-trace FILE]\n");
      return false;
    }
  }
  return true;
}

}  // namespace

// Generated from the modules the benchmark links (vantu_link_registrations in cmake/Modules.cmake).
void vantu_register_linked_modules();

int main(int argc, char** argv) {
  vantu_register_linked_modules();
  benchmark::Initialize(&argc, argv);
  Options o;
  if (!ParseArgs(argc, argv, o)) return 1;
  const bool ownDataDir = o.dataDir.empty();
  if (ownDataDir) o.dataDir = PrepareDataDir();
  const std::vector<std::string> common = {"--data-dir", o.dataDir, "--set", "offline=true"};
  auto with = [&common](std::vector<std::string> args) {
    args.insert(args.end(), common.begin(), common.end());
    return args;
  };
  std::vector<Scenario> scenarios = {
      {"play-headless", with({"play", "--headless", "--autoplay", "--song", o.song}), false, false, "", {}},
      {"play-window", with({"play", "--autoplay", "--song", o.song}), true, true, "", {}},
      // A warm start: the terms accepted and the tutorial played in a first run on the same data.
      {"menu-window", with({}), true, true, "Menu", with({"--headless", "--autoplay", "--input", ""})},
  };
  std::erase_if(scenarios, [&o](const Scenario& s) { return !o.only.empty() && s.name != o.only; });

  const fs::path traceFile = fs::temp_directory_path() / ("vantu-frame-trace-" + std::to_string(getpid()));
  const fs::path firstRun = fs::path(o.dataDir) / "first-run.input";
  std::ofstream(firstRun) << "+0 wait ProtocolPanel\n+500 tap ProtocolPanel/bg/AcceptBtn\n+0 wait GameOverPanel\n"
                             "+1500 tap GameOverPanel/bg/homebtn\n+0 wait MainPanel\n";
  for (Scenario& scenario : scenarios) {
    if (scenario.warmUp.empty()) continue;
    std::replace(scenario.warmUp.begin(), scenario.warmUp.end(), std::string(), firstRun.string());
    Options warm = o;
    warm.windowSeconds = 120;
    const Scenario first{scenario.name + "/warm-up", scenario.warmUp, false, true, scenario.stopScene, {}};
    const auto trace = RunOnce(warm, first, traceFile);
    if (!trace || !PastScene(traceFile, scenario.stopScene))
      std::fprintf(stderr, "bench_cold_start: the warm-up of %s did not reach the scene %s\n", scenario.name.c_str(),
                   scenario.stopScene.c_str());
  }
  std::vector<Figures> figures(scenarios.size());
  for (size_t i = 0; i < scenarios.size(); ++i) {
    const Scenario& scenario = scenarios[i];
    benchmark::RegisterBenchmark(("cold_start/" + scenario.name).c_str(),
                                 [&, i](benchmark::State& state) {
                                   for (auto _ : state) {
                                     const auto trace = RunOnce(o, scenario, traceFile);
                                     if (!trace || trace->frames.empty()) {
                                       state.SkipWithError("the run wrote no frame");
                                       break;
                                     }
                                     Collect(scenario, *trace, figures[i]);
                                     state.SetIterationTime(trace->frames.front().end / 1000);
                                     if (!o.keepTrace.empty()) fs::copy_file(traceFile, o.keepTrace + "." + scenario.name,
                                                                             fs::copy_options::overwrite_existing);
                                   }
                                   for (const auto& [name, values] : figures[i].values)
                                     state.counters[name] = Median(values);
                                 })
        ->Iterations(o.runs)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\nmedian [min .. max] over %d runs; the benchmark time is the first frame\n", o.runs);
  for (size_t i = 0; i < scenarios.size(); ++i) {
    std::printf("%s\n", scenarios[i].name.c_str());
    for (auto [name, values] : figures[i].values) {
      std::sort(values.begin(), values.end());
      std::printf("  %-20s %9.1f  [%.1f .. %.1f]\n", name.c_str(), Median(values), values.front(), values.back());
    }
  }
  for (size_t i = 0; i < scenarios.size(); ++i) PrintBreakdown(scenarios[i], figures[i].last);
  std::error_code error;
  fs::remove(traceFile, error);
  if (ownDataDir) fs::remove_all(o.dataDir, error);
  return 0;
}
