/*
 * Drains the store on a worker thread: Run sleeps until pending_ is set, then posts batch after
 * batch and marks each one posted until none is left. A failed batch stays unmarked, so NextBatch
 * starts at the same line again. Stopping takes two signals: cancel_ for a transfer in flight, and
 * the stop token for the waits and loops.
 */
#include "game/services/AnalyticsUploader.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/Http.h"

namespace game {
namespace {

// The transfer's message names the address; the log gets it without.
std::string WithoutAddress(std::string message, const std::string& url) {
  // An empty address is ruled out because find would match it without end.
  for (std::size_t at; !url.empty() && (at = message.find(url)) != std::string::npos;)
    message.replace(at, url.size(), "the analytics address");
  return message;
}

}  // namespace

AnalyticsUploader::AnalyticsUploader(AnalyticsStore& store, std::string url, std::chrono::milliseconds firstRetry)
    : store_(store), url_(std::move(url)), firstRetry_(firstRetry), worker_([this](std::stop_token stop) { Run(stop); }) {}

AnalyticsUploader::~AnalyticsUploader() {
  // Comes before the join, which would otherwise wait for a running transfer to finish or time
  // out.
  cancel_ = true;
  worker_.request_stop();
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void AnalyticsUploader::Wake() {
  {
    // Set under the lock, so it cannot slip in between the worker's test of pending_ and its
    // sleep.
    const std::lock_guard lock(mutex_);
    pending_ = true;
  }
  wake_.notify_one();
}

bool AnalyticsUploader::WaitPosted(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return posted_.wait_for(lock, timeout, [this] { return store_.AllPosted(); });
}

bool AnalyticsUploader::Post(const AnalyticsStore::Batch& batch) {
  engine::HttpRequest request;
  request.url = url_;
  request.method = "POST";
  request.contentType = "application/x-ndjson";
  request.body = batch.text;
  request.connectTimeoutMs = 10'000;
  request.stallTimeoutMs = 10'000;
  request.totalTimeoutMs = 30'000;
  const auto response = engine::HttpFetch(request, {}, &cancel_);
  if (!response) {
    if (!cancel_) engine::Log::Warning("Analytics: upload failed: " + WithoutAddress(response.error().message, url_));
    return false;
  }
  const int status = response.value().status;
  if (status < 200 || status > 299) {
    engine::Log::Warning("Analytics: upload refused with status " + std::to_string(status));
    return false;
  }
  return true;
}

void AnalyticsUploader::Run(const std::stop_token& stop) {
  std::chrono::milliseconds retry = firstRetry_;
  while (!stop.stop_requested()) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, stop, [this] { return pending_; });
      if (stop.stop_requested()) return;
      // Cleared before the store is read, so a Wake during the upload sets it again and brings
      // another round.
      pending_ = false;
    }
    for (AnalyticsStore::Batch batch = store_.NextBatch(); !batch.text.empty() && !stop.stop_requested();
         batch = store_.NextBatch()) {
      if (!Post(batch)) {
        if (stop.stop_requested()) return;
        std::unique_lock lock(mutex_);
        // The predicate stays false, so Wake does not cut the back-off short; only the time or a
        // stop ends it.
        wake_.wait_for(lock, stop, retry, [] { return false; });
        // From a first retry of 1 s the waits run 1, 2, 4, 8, 16, 32 and then 60, as 64 is over
        // the limit.
        retry = std::min(retry * 2, kLongestRetry);
        continue;
      }
      retry = firstRetry_;
      store_.Posted(batch);
      // Taken for the notify, so WaitPosted cannot miss it between testing AllPosted and going to
      // sleep.
      const std::lock_guard lock(mutex_);
      posted_.notify_all();
    }
  }
}

}  // namespace game
