// Downloads many files at once from a local HTTP server through DownloadMgr, the main thread
// calling Update once per frame as the game does, and prints the throughput and what Update costs
// the main thread per frame (mean, 99th percentile, largest).
//   bench_download [files, default 200] [KiB per file, default 256] [frame ms, default 16]
// Without arguments it also runs 2000 files of 4 KiB (the cost of a job rather than of its bytes).
#include <httplib.h>
#include <stdlib.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "game/content/DownloadMgr.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// The library listens with a backlog of 5, which makes a burst of connections wait a second for the
// kernel's retry; the benchmark measures the client, so the socket is listened on again wider.
class Server : public httplib::Server {
 public:
  void WidenBacklog() { ::listen(svr_sock_, SOMAXCONN); }
};

struct Figures {
  double seconds = 0;
  long frames = 0;
  double meanUs = 0, p99Us = 0, maxUs = 0;
  int completed = 0;
};

Figures Run(const std::string& baseUrl, const fs::path& folder, int files, std::size_t bytes, int frameMs) {
  std::error_code error;
  fs::remove_all(folder, error);
  fs::create_directories(folder);
  game::DownloadMgr& manager = game::DownloadMgr::Instance();
  std::vector<std::shared_ptr<game::DownloadUnit>> units;
  int completed = 0;
  long progressCalls = 0;
  const auto start = Clock::now();
  for (int i = 0; i < files; ++i) {
    auto unit = std::make_shared<game::DownloadUnit>();
    unit->name = std::to_string(i);
    unit->downUrl = baseUrl + "/f/" + std::to_string(i);
    unit->savePath = (folder / (std::to_string(i) + ".bin")).string();
    unit->size = static_cast<std::int32_t>(bytes);
    unit->progressFun += [&progressCalls](game::DownloadUnit&, std::int32_t, std::int32_t) { ++progressCalls; };
    unit->completeFun += [&completed](game::DownloadUnit&) { ++completed; };
    units.push_back(unit);
    manager.DownloadAsync(unit);
  }
  std::vector<double> frameUs;
  frameUs.reserve(100000);
  const auto deadline = start + std::chrono::minutes(5);
  while (completed < files && Clock::now() < deadline) {
    const auto frame = Clock::now();
    manager.Update();
    frameUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - frame).count());
    std::this_thread::sleep_until(frame + std::chrono::milliseconds(frameMs));
  }
  Figures figures;
  figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  figures.frames = static_cast<long>(frameUs.size());
  figures.completed = completed;
  if (!frameUs.empty()) {
    double sum = 0;
    for (double us : frameUs) sum += us;
    figures.meanUs = sum / static_cast<double>(frameUs.size());
    std::sort(frameUs.begin(), frameUs.end());
    figures.p99Us = frameUs[frameUs.size() * 99 / 100];
    figures.maxUs = frameUs.back();
  }
  manager.Shutdown();
  fs::remove_all(folder, error);
  return figures;
}

void Report(const char* label, int files, std::size_t bytes, const Figures& f) {
  const double mib = static_cast<double>(files) * static_cast<double>(bytes) / (1024.0 * 1024.0);
  std::printf("%-22s %5d files x %7zu B: %d done in %.2f s, %.1f MiB/s, %.0f files/s; Update per frame over %ld frames: mean %.1f us, p99 %.1f us, max %.1f us\n",
              label, files, bytes, f.completed, f.seconds, mib / f.seconds, f.completed / f.seconds, f.frames, f.meanUs,
              f.p99Us, f.maxUs);
}

}  // namespace

void vantu_register_linked_modules();

int main(int argc, char** argv) {
  vantu_register_linked_modules();
  engine::Log::SetMinimumLevel(engine::LogLevel::Error);
  const int files = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  const std::size_t kib = argc > 2 ? static_cast<std::size_t>(std::max(1, std::atoi(argv[2]))) : 256;
  const int frameMs = argc > 3 ? std::max(0, std::atoi(argv[3])) : 16;

  std::string blob(std::max<std::size_t>(kib, 4) * 1024, '\0');
  for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<char>(i * 31 % 251);
  Server server;
  server.new_task_queue = [] { return new httplib::ThreadPool(64); };
  std::atomic<std::size_t> served{0};
  // Every file of a run is the first `served` bytes of the blob.
  server.Get(R"(/f/(\d+))", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(served.load(), "application/octet-stream",
                             [&blob](size_t offset, size_t length_, httplib::DataSink& sink) {
                               sink.write(blob.data() + offset, std::min<size_t>(length_, 65536));
                               return true;
                             });
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    std::fprintf(stderr, "bench_download: cannot bind a port\n");
    return 1;
  }
  server.WidenBacklog();
  std::thread listener([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const std::string base = "http://127.0.0.1:" + std::to_string(port);

  std::string pattern = (fs::temp_directory_path() / "vantu-bench-download-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path folder = pattern;
  std::printf("bench_download: frames of %d ms, at most %d workers\n", frameMs, game::DownloadMgr::MAX_THREAD_COUNT);

  int status = 0;
  const auto run = [&](const char* label, int count, std::size_t bytes) {
    served = bytes;
    const Figures figures = Run(base, folder / "files", count, bytes, frameMs);
    Report(label, count, bytes, figures);
    if (figures.completed != count) status = 1;
  };
  run("large files", files, kib * 1024);
  if (argc <= 1) run("small files", 2000, 4096);

  server.stop();
  listener.join();
  std::error_code error;
  fs::remove_all(folder, error);
  return status;
}
