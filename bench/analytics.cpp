// What an analytics event costs the thread that sends it, with no upload, with an upload to a
// local server that takes every batch, and with one that refuses them all (500): the per-event time
// (mean, 99th percentile, largest) and, for the taking server, how long posting all lines took.
//   bench_analytics [events, default 20000]
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Settings.h"
#include "game/services/OurGameAnalysis.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Runs one case from a clean start: an empty folder, reset settings, then Init. The settings are
// applied before Init, and Shutdown ends the case so that the next one can begin again.
void Measure(const char* what, const std::string& url, int events, const fs::path& folder) {
  std::error_code error;
  // Removes what an earlier case left behind, so old lines are not sent or counted again. A
  // missing folder is no error.
  fs::remove_all(folder, error);
  fs::create_directories(folder);
  engine::DataPaths::Init(folder.string());
  engine::Settings::Reset();
  engine::Settings::Apply("analytics_url=" + url);
  engine::Settings::Apply("analytics_retry_ms=50");
  game::OurGameAnalysis::Init("Vantu2", false);
  std::vector<double> us;
  // Reserved ahead so that growing the vector does not add to the total time.
  us.reserve(static_cast<std::size_t>(events));
  const auto start = Clock::now();
  for (int i = 0; i < events; ++i) {
    // The clock is read right before and right after the call, so storing the sample is not part
    // of it.
    const auto before = Clock::now();
    game::OurGameAnalysis::Event("song_daybreak", "play");
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
  }
  const double written = std::chrono::duration<double>(Clock::now() - start).count();
  // Stays -1 when there is no upload or the wait of up to 60 seconds does not succeed, and then no
  // posting time is printed. Otherwise the time runs from the first event, so it includes the
  // writing.
  double posted = -1;
  if (!url.empty() && game::OurGameAnalysis::WaitPosted(std::chrono::seconds(60)))
    posted = std::chrono::duration<double>(Clock::now() - start).count();
  game::OurGameAnalysis::Shutdown();
  // Sorting lets the percentile and the maximum be read by position: with 20000 events the 99th
  // percentile is at index 19800. There is at least one event, so back() is valid.
  std::sort(us.begin(), us.end());
  double sum = 0;
  for (double u : us) sum += u;
  std::printf("%-14s %d events in %.3f s: mean %.1f us, p99 %.1f us, max %.1f us", what, events, written,
              sum / events, us[us.size() * 99 / 100], us.back());
  if (posted >= 0) std::printf("; all posted after %.3f s", posted);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number becomes 0 and is raised to 1.
  const int events = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
  engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
  // Atomic because the server's handlers run on other threads.
  std::atomic<long> taken{0};
  httplib::Server ok, refusing;
  ok.Post("/collect", [&taken](const httplib::Request& req, httplib::Response& res) {
    taken += static_cast<long>(std::count(req.body.begin(), req.body.end(), '\n'));
    res.status = 204;
  });
  refusing.Post("/collect", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
  // Binding before the threads start makes the port numbers known here, and the system picks free
  // ones.
  const int okPort = ok.bind_to_any_port("127.0.0.1");
  const int refusingPort = refusing.bind_to_any_port("127.0.0.1");
  std::thread okThread([&ok] { ok.listen_after_bind(); });
  std::thread refusingThread([&refusing] { refusing.listen_after_bind(); });
  while (!ok.is_running() || !refusing.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  const fs::path folder = fs::temp_directory_path() / "vantu-bench-analytics";
  Measure("no upload", "", events, folder);
  Measure("upload", "http://127.0.0.1:" + std::to_string(okPort) + "/collect", events, folder);
  Measure("refused (500)", "http://127.0.0.1:" + std::to_string(refusingPort) + "/collect", events, folder);
  std::printf("the taking server received %ld lines\n", taken.load());
  // Stopping makes the listen calls return, without which the joins would wait forever.
  ok.stop();
  refusing.stop();
  okThread.join();
  refusingThread.join();
  std::error_code error;
  fs::remove_all(folder, error);
  return 0;
}
