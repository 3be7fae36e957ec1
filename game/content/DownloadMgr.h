#pragma once
// Downloads files on worker threads (at most MAX_THREAD_COUNT) and reports them on the main thread:
// callers queue a DownloadUnit, and Update, once per frame, calls its completion, progress and error
// handlers. Failed jobs are retried until their unit is cancelled.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/content/DownloadFileMac.h"
#include "game/content/DownloadUnit.h"

namespace game {

class DownloadMgr {
 public:
  static constexpr int MAX_THREAD_COUNT = 20;
  /// Whether the device can reach `url` now; no new worker starts while it cannot.
  using Reachability = std::function<bool(const std::string& url)>;

  /// The one manager, made on first use.
  static DownloadMgr& Instance();

  /// Queues a download (a null unit is ignored); a unit for a save path already queued or being
  /// downloaded joins that job. Returns at once.
  void DownloadAsync(std::shared_ptr<DownloadUnit> unit);
  /// Cancels one unit: it gets no more callbacks.
  void DeleteDownload(const std::shared_ptr<DownloadUnit>& unit);
  /// Cancels every unit queued, downloading or finished and not yet reported.
  void ClearAllDownloads();
  /// Main thread, once per frame: reports completions, progress and errors, then restarts workers
  /// for queued jobs.
  void Update();
  /// Cancels every job and waits for the workers to end; the manager can be used again after it.
  void Shutdown();

  /// Time-outs of later attempts (tests shorten them).
  void SetTimeouts(DownloadTimeouts timeouts);
  /// Replaces the reachability answer; an empty function restores DeviceReaches.
  void SetReachability(Reachability reachability);
  /// Worker threads that exist now (running, or told to stop and not yet ended).
  int WorkerCount() const;

  /// False when the setting `offline` is on; otherwise true when the device has a network
  /// (NetworkTool::IsNetworkReachability) or `url` names this machine.
  static bool DeviceReaches(const std::string& url);
  /// Shutdown and the default time-outs and reachability (a fresh game).
  static void ResetClassState();

  DownloadMgr(const DownloadMgr&) = delete;
  DownloadMgr& operator=(const DownloadMgr&) = delete;

 private:
  using Job = std::shared_ptr<DownloadFileMac>;
  struct Worker;

  DownloadMgr() = default;
  ~DownloadMgr() = default;

  void UpdateComplete();
  void UpdateProgress();
  void UpdateError();
  void SuperviseWorkers();
  /// Starts a worker with no job; under the lock.
  void StartWorker();
  void WorkerLoop(Worker& worker);
  /// Under the lock: every unit of the job is cancelled.
  static bool Cancelled(const DownloadFileMac& job);
  /// Under the lock: the job leaves the manager, so a later unit for its path starts a new one.
  void Forget(const Job& job);

  mutable std::mutex _lock;
  std::deque<Job> _readyList;
  std::vector<std::shared_ptr<Worker>> _runningList;
  std::vector<std::shared_ptr<DownloadUnit>> _completeList;
  std::vector<Job> _errorList;
  /// Workers told to stop whose thread has not ended; their jobs wait for them, so that no two
  /// threads ever write one temporary file.
  std::vector<std::shared_ptr<Worker>> stopping_;
  std::unordered_map<std::string, Job> jobsByPath_;  ///< jobs queued, running or stopping
  DownloadTimeouts timeouts_;
  Reachability reachability_;

  // Reused by Update, so that a frame allocates nothing once they have grown.
  std::vector<std::shared_ptr<DownloadUnit>> completeScratch_;
  std::vector<std::pair<Job, std::shared_ptr<DownloadUnit>>> progressScratch_;
  std::vector<Job> errorScratch_;
  std::vector<std::shared_ptr<Worker>> endedScratch_;
};

}  // namespace game
