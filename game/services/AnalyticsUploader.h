#pragma once
// Posts the analytics lines of a store to an address in batches, on a worker thread of its own: a
// batch that fails (no answer, or a status other than 2xx) is tried again after a back-off that
// doubles from `firstRetry` up to a minute. Nothing here ever waits on the thread that writes lines.
// The address is never written to the log (it may hold a key).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "game/services/AnalyticsStore.h"

namespace game {

class AnalyticsUploader {
 public:
  AnalyticsUploader(AnalyticsStore& store, std::string url, std::chrono::milliseconds firstRetry);
  /// Stops the worker: a post in flight is cancelled, its lines stay unposted.
  ~AnalyticsUploader();
  AnalyticsUploader(const AnalyticsUploader&) = delete;
  AnalyticsUploader& operator=(const AnalyticsUploader&) = delete;

  /// New lines are in the store.
  void Wake();
  /// Waits up to `timeout` for every line to be posted; true when they are.
  bool WaitPosted(std::chrono::milliseconds timeout);

  static constexpr std::chrono::milliseconds kLongestRetry{60'000};

 private:
  void Run(const std::stop_token& stop);
  /// Posts one batch; false when it has to be tried again.
  bool Post(const AnalyticsStore::Batch& batch);

  AnalyticsStore& store_;
  const std::string url_;
  const std::chrono::milliseconds firstRetry_;
  std::mutex mutex_;
  std::condition_variable_any wake_, posted_;
  bool pending_ = true;  ///< lines may be waiting (true at start: a restart resumes)
  std::atomic<bool> cancel_{false};
  std::jthread worker_;  ///< last: it starts once everything it reads is in place
};

}  // namespace game
