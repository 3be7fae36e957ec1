/*
 * Queues download units, runs their jobs on a limited number of worker threads and calls the
 * units' handlers from Update. Workers take jobs from _readyList and leave results in
 * _completeList and _errorList, all under _lock. Update moves those results out and calls the
 * handlers without the lock, so a handler can start or cancel downloads; then it joins ended
 * threads and queues failed jobs again. jobsByPath_ ties each save path to one job until that job
 * completes or is dropped. Cancelling only sets isDelete, and the job leaves the manager later.
 */
#include "game/content/DownloadMgr.h"

#include <atomic>
#include <exception>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/Settings.h"
#include "game/content/NetworkTool.h"

namespace game {

// Shared by the manager and its thread. A job still set once `ended` is true is one that did not
// complete, and SuperviseWorkers decides whether it is retried.
struct DownloadMgr::Worker {
  std::thread thread;
  std::atomic<bool> stop{false};   ///< ends the attempt between reads; the worker then reports nothing
  std::atomic<bool> ended{false};  ///< the thread has left the manager's lists for good
  Job job;                         ///< under the lock
};

namespace {

/// Attempts whose failure is reported to the error handlers.
bool ReportsError(int attempt) { return attempt == 3 || attempt == 10 || attempt == 100; }

// Works on the text alone: "a/./b" and "a/x/../b" both become "a/b", so different spellings share
// one job, but links on disk are not resolved.
std::string PathKey(const std::string& savePath) { return std::filesystem::path(savePath).lexically_normal().string(); }

/// The host of an http(s) URL, without brackets, user or port; "" when there is none.
std::string HostOf(const std::string& url) {
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) return {};
  std::string authority = url.substr(scheme + 3, url.find_first_of("/?#", scheme + 3) - (scheme + 3));
  if (const auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
  // Handled before the cut at ':', because an IPv6 address contains colons: "[::1]:80" gives
  // "::1".
  if (!authority.empty() && authority.front() == '[') return authority.substr(1, authority.find(']') - 1);
  return authority.substr(0, authority.find(':'));
}

bool IsLoopbackName(const std::string& host) {
  return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

}  // namespace

DownloadMgr& DownloadMgr::Instance() {
  static DownloadMgr* instance = new DownloadMgr();  // never destroyed: workers may outlive statics
  return *instance;
}

bool DownloadMgr::DeviceReaches(const std::string& url) {
  // The setting wins over everything, including loopback addresses, which otherwise need no
  // network.
  if (engine::Settings::GetBool("offline")) return false;
  return NetworkTool::IsNetworkReachability() || IsLoopbackName(HostOf(url));
}

void DownloadMgr::ResetClassState() {
  DownloadMgr& manager = Instance();
  // Called before the lock is taken: Shutdown locks by itself and waits for workers that need the
  // lock to finish.
  manager.Shutdown();
  std::lock_guard lock(manager._lock);
  manager.timeouts_ = DownloadTimeouts{};
  manager.reachability_ = nullptr;
}

void DownloadMgr::SetTimeouts(DownloadTimeouts timeouts) {
  std::lock_guard lock(_lock);
  timeouts_ = timeouts;
}

void DownloadMgr::SetReachability(Reachability reachability) {
  std::lock_guard lock(_lock);
  reachability_ = std::move(reachability);
}

int DownloadMgr::WorkerCount() const {
  std::lock_guard lock(_lock);
  // Stopping workers count too, since their threads still exist; the thread limit uses the same
  // sum.
  return static_cast<int>(_runningList.size() + stopping_.size());
}

bool DownloadMgr::Cancelled(const DownloadFileMac& job) {
  // A job is cancelled only when its own unit and every joined one are deleted. If one of two
  // units is cancelled, the download goes on for the other.
  if (!job._downUnit->isDelete) return false;
  for (const auto& unit : job._joined)
    if (!unit->isDelete) return false;
  return true;
}

// The caller holds _lock. The entry is erased only if it still points to this job, so another job
// registered for the same path is left alone.
void DownloadMgr::Forget(const Job& job) {
  const auto found = jobsByPath_.find(PathKey(job->_downUnit->savePath));
  if (found != jobsByPath_.end() && found->second == job) jobsByPath_.erase(found);
}

void DownloadMgr::DownloadAsync(std::shared_ptr<DownloadUnit> unit) {
  if (!unit) return;
  std::lock_guard lock(_lock);
  const std::string key = PathKey(unit->savePath);
  if (const auto found = jobsByPath_.find(key); found != jobsByPath_.end()) {
    // One job per temporary file: the new unit hears what that job does.
    found->second->_joined.push_back(std::move(unit));
    return;
  }
  Job job = std::make_shared<DownloadFileMac>(std::move(unit));
  // The entry stays through failures and retries, so a unit for the same path joins the job at any
  // time before it completes.
  jobsByPath_.emplace(key, job);
  _readyList.push_back(std::move(job));
  if (_runningList.size() + stopping_.size() < static_cast<std::size_t>(MAX_THREAD_COUNT)) StartWorker();
}

// Only marks the unit. A queued job is dropped when a worker picks it up, a running one is stopped
// by the next SuperviseWorkers, in both cases only if no other unit wants the file.
void DownloadMgr::DeleteDownload(const std::shared_ptr<DownloadUnit>& unit) {
  if (!unit) return;
  std::lock_guard lock(_lock);
  unit->isDelete = true;
}

void DownloadMgr::ClearAllDownloads() {
  std::lock_guard lock(_lock);
  const auto cancel = [](const Job& job) {
    job->_downUnit->isDelete = true;
    for (const auto& unit : job->_joined) unit->isDelete = true;
  };
  // _errorList needs no pass of its own: a job in it is still held by its worker or is back in the
  // queue.
  for (const Job& job : _readyList) cancel(job);
  for (const auto& worker : _runningList)
    if (worker->job) cancel(worker->job);
  for (const auto& worker : stopping_)
    if (worker->job) cancel(worker->job);
  for (const auto& unit : _completeList) unit->isDelete = true;
}

void DownloadMgr::Update() {
  UpdateComplete();
  UpdateProgress();
  // Runs before the supervision, which leaves a failed job alone until its error is reported; this
  // way the job can be queued again in the same Update.
  UpdateError();
  SuperviseWorkers();
}

void DownloadMgr::UpdateComplete() {
  {
    std::lock_guard lock(_lock);
    if (_completeList.empty()) return;
    // The scratch list is empty at this point, so the swap also clears the shared list, and the
    // handlers below run without the lock.
    std::swap(_completeList, completeScratch_);
  }
  for (const auto& unit : completeScratch_) {
    if (unit->isDelete) continue;
    engine::Log::Info("UpdateComplete");
    // Set before the handlers run: the unit is finished, and UpdateProgress will not report on it
    // again.
    unit->isDelete = true;
    const std::int32_t size = unit->size;
    // A last progress call with both numbers equal, so the listener sees the end even if the
    // transfer finished between two updates.
    unit->progressFun(*unit, size, size);
    // An exception from one handler is logged, so the remaining units still get their calls.
    try {
      unit->completeFun(*unit);
    } catch (const std::exception& error) {
      engine::Log::Error(std::string("UpdateComplete ") + error.what());
    } catch (...) {
      engine::Log::Error("UpdateComplete unknown exception");
    }
  }
  completeScratch_.clear();
}

void DownloadMgr::UpdateProgress() {
  {
    std::lock_guard lock(_lock);
    if (_runningList.empty()) return;
    for (const auto& worker : _runningList) {
      if (!worker->job) continue;
      // Copies of the shared pointers keep job and unit alive after the lock is released, even if
      // the worker finishes meanwhile.
      progressScratch_.emplace_back(worker->job, worker->job->_downUnit);
      for (const auto& unit : worker->job->_joined) progressScratch_.emplace_back(worker->job, unit);
    }
  }
  for (const auto& [job, unit] : progressScratch_) {
    const std::int32_t all = job->_allSize;
    // Until the full size is known there is no ratio to report, so the unit hears nothing yet.
    if (unit->isDelete || unit->progressFun.empty() || all <= 0) continue;
    unit->progressFun(*unit, job->_curSize.load(), all);
  }
  progressScratch_.clear();
}

void DownloadMgr::UpdateError() {
  {
    std::lock_guard lock(_lock);
    if (_errorList.empty()) return;
    std::swap(_errorList, errorScratch_);
  }
  engine::Log::Info("_errorList.Count" + std::to_string(errorScratch_.size()));
  for (const Job& job : errorScratch_) {
    engine::Log::Info("errorFun");
    // Copied, because the job's own text is cleared once the handlers are done.
    const std::string message = job->_error;
    const auto report = [&](const std::shared_ptr<DownloadUnit>& unit) {
      if (unit->isDelete || unit->errorFun.empty()) return;
      engine::Log::Info("errorFun callback");
      unit->errorFun(*unit, message);
    };
    report(job->_downUnit);
    // Goes by index because a handler may call DownloadAsync for the same path, which appends to
    // _joined and can move its storage.
    for (std::size_t i = 0; i < job->_joined.size(); ++i) report(job->_joined[i]);
    std::lock_guard lock(_lock);
    job->_error.clear();
    job->_errorPending = false;  // reported: the job may now be retried
  }
  errorScratch_.clear();
}

void DownloadMgr::SuperviseWorkers() {
  std::string nextUrl;
  {
    std::lock_guard lock(_lock);
    if (_readyList.empty() && _runningList.empty() && stopping_.empty()) return;
    for (auto it = _runningList.begin(); it != _runningList.end();) {
      Worker& worker = **it;
      if (!worker.ended) {
        // A live worker without a job takes the next one or ends by itself.
        if (worker.job && Cancelled(*worker.job)) {
          // The worker moves to stopping_ but keeps its job and its place in the thread limit
          // until the thread has really ended.
          worker.stop = true;
          stopping_.push_back(std::move(*it));
          it = _runningList.erase(it);
          continue;
        }
        ++it;
        continue;
      }
      if (worker.job) {
        // The attempt failed; its error is reported before the job is tried again.
        if (worker.job->_errorPending) {
          ++it;
          continue;
        }
        // There is no limit on attempts: the job goes to the back of the queue each time, until it
        // completes or all its units are cancelled.
        _readyList.push_back(std::move(worker.job));
      }
      endedScratch_.push_back(std::move(*it));
      it = _runningList.erase(it);
    }
    for (auto it = stopping_.begin(); it != stopping_.end();) {
      Worker& worker = **it;
      if (!worker.ended) {
        ++it;
        continue;
      }
      // Its job waited for the thread to let go of the temporary file; a unit may have joined it since.
      if (worker.job) {
        // Forgetting the job frees its path, so a later unit for it starts a new job.
        if (Cancelled(*worker.job)) Forget(worker.job);
        else _readyList.push_back(std::move(worker.job));
      }
      endedScratch_.push_back(std::move(*it));
      it = stopping_.erase(it);
    }
    // Starts at most one worker per call. The address is copied so that the reachability test can
    // run without the lock.
    if (!_readyList.empty() && _runningList.size() + stopping_.size() < static_cast<std::size_t>(MAX_THREAD_COUNT))
      nextUrl = _readyList.front()->_downUnit->downUrl;
  }
  // Joined outside the lock; setting `ended` is the last thing a thread does, so the wait is
  // short.
  for (const auto& worker : endedScratch_) worker->thread.join();
  endedScratch_.clear();
  if (nextUrl.empty()) return;

  Reachability reachability;
  {
    std::lock_guard lock(_lock);
    reachability = reachability_;
  }
  if (!(reachability ? reachability(nextUrl) : DeviceReaches(nextUrl))) return;
  std::lock_guard lock(_lock);
  // Tested again, because the queue and the worker lists may have changed while the lock was free.
  if (!_readyList.empty() && _runningList.size() + stopping_.size() < static_cast<std::size_t>(MAX_THREAD_COUNT))
    StartWorker();
}

// The caller holds _lock. The new thread waits for it at its first step, so raw->thread is
// assigned before the loop gets going. The raw pointer stays valid because the manager keeps the
// Worker until it has joined the thread.
void DownloadMgr::StartWorker() {
  auto worker = std::make_shared<Worker>();
  Worker* raw = worker.get();
  _runningList.push_back(std::move(worker));
  raw->thread = std::thread([this, raw] { WorkerLoop(*raw); });
}

void DownloadMgr::WorkerLoop(Worker& worker) {
  std::string warning;
  for (;;) {
    Job job;
    DownloadTimeouts timeouts;
    {
      std::lock_guard lock(_lock);
      // Read under the lock, so a worker told to stop takes no further job.
      if (worker.stop) break;
      while (!_readyList.empty()) {
        job = std::move(_readyList.front());
        _readyList.pop_front();
        if (!Cancelled(*job)) break;
        Forget(job);  // dropped: it leaves the manager without a callback
        job.reset();
      }
      worker.job = job;
      timeouts = timeouts_;
    }
    if (!job) break;
    const DownloadMacState state = job->RunAttempt(timeouts, worker.stop);
    std::lock_guard lock(_lock);
    // Applies even to a completed attempt. worker.job stays set for the supervisor, and if the job
    // is queued again it finds the finished file at its final path.
    if (worker.stop) break;  // told to drop the job: nothing of it is reported
    if (state == DownloadMacState::Complete) {
      // Only the job's own unit had its size probed; the joined ones need it for their final
      // progress call.
      for (const auto& unit : job->_joined) unit->size = job->_downUnit->size.load();
      _completeList.push_back(job->_downUnit);
      _completeList.insert(_completeList.end(), job->_joined.begin(), job->_joined.end());
      // Done under the same lock as the hand-over, so a unit added later starts its own job
      // instead of joining a finished one.
      Forget(job);
      worker.job.reset();
      continue;
    }
    if (state == DownloadMacState::Error) {
      // Failures on attempts 3, 10 and 100 reach the error handlers; after any other the job is
      // queued again without a report.
      if (ReportsError(job->_tryCount)) {
        job->_errorPending = true;
        _errorList.push_back(job);
      }
    } else {
      warning = "Error DownloadMacState " + std::string(StateName(state)) + " " + job->_downUnit->name;
    }
    break;  // the supervisor puts the job back in the queue
  }
  if (!warning.empty()) engine::Log::Error(warning);
  // Set after the loop has released the lock, hence an atomic. From here on the supervisor may
  // join the thread and drop the Worker.
  worker.ended = true;
}

void DownloadMgr::Shutdown() {
  std::vector<std::shared_ptr<Worker>> workers;
  {
    std::lock_guard lock(_lock);
    for (const Job& job : _readyList) job->_downUnit->isDelete = true;
    for (auto* list : {&_runningList, &stopping_}) {
      for (auto& worker : *list) {
        worker->stop = true;
        if (worker->job) worker->job->_downUnit->isDelete = true;
        workers.push_back(std::move(worker));
      }
      list->clear();
    }
    // Covers the joined units as well, so no unit of a job known to the manager gets a callback
    // after this.
    for (const auto& [path, job] : jobsByPath_) {
      job->_downUnit->isDelete = true;
      for (const auto& unit : job->_joined) unit->isDelete = true;
    }
    for (const auto& unit : _completeList) unit->isDelete = true;
    _readyList.clear();
    _completeList.clear();
    _errorList.clear();
    jobsByPath_.clear();
  }
  // Must happen without the lock, since a worker needs it to see `stop` and leave its loop. The
  // call returns only when every thread has ended.
  for (const auto& worker : workers) worker->thread.join();
}

}  // namespace game
